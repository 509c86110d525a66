// Fields, slots and an open table for the record conversion tests: a table
// whose environment carries the type mapping of handler kind 1, and fields
// placed at offset 0 of a record.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/filehandler/conversion/convert.h"
#include "runtime/filehandler/settings/environment.h"

namespace ks::test {

struct ConvertTable {
    fh::FHENV env;
    fh::FHFILE file;

    ConvertTable() {
        fh::LoadTypeMap(fh::kHandlerKindMicroFocus, env.type_map);
        file.env = &env;
    }
};

// A field of `type`, `length` bytes and `scale` at `offset`, exchanged in
// `c_type` for a column of `sql_type`; not nullable unless told.
inline fh::FHFIELD MakeField(std::int32_t type, std::uint16_t length, std::uint16_t scale,
                             std::int16_t c_type, std::int16_t sql_type, std::uint16_t offset = 0) {
    fh::FHFIELD field;
    field.column = "C";
    field.type = type;
    field.length = length;
    field.scale = scale;
    field.offset = offset;
    field.c_type = c_type;
    field.sql_type = sql_type;
    field.column_size = 40;
    field.nullable = 0;
    return field;
}

// The field's slot as a driver leaves it after fetching `text`.
inline void FetchText(const fh::FHFILE& file, fh::FHFIELD& field, std::string_view text) {
    field.value.c_type = field.c_type;
    ASSERT_TRUE(fh::AllocateValueBuffer(file, field, field.value));
    ASSERT_LT(text.size(), field.value.buffer.size());
    std::memcpy(field.value.buffer.data(), text.data(), text.size());
    field.value.buffer[text.size()] = '\0';
    field.value.indicator = static_cast<SQLLEN>(text.size());
}

// The field's slot after fetching a value held in the slot itself.
template <typename T>
void FetchScalar(fh::FHFIELD& field, const T& value) {
    field.value.c_type = field.c_type;
    field.value.Set(value);
    field.value.indicator = sizeof value;
}

inline void FetchNull(fh::FHFIELD& field) {
    field.value.c_type = field.c_type;
    field.value.indicator = SQL_NULL_DATA;
}

// The text a CHAR slot holds for the driver.
inline std::string SlotText(const fh::FHVALUE& slot) {
    if (slot.indicator < 0) {
        return slot.indicator == SQL_NULL_DATA ? "<null>" : std::string(slot.buffer.data());
    }
    return std::string(slot.buffer.data(), static_cast<size_t>(slot.indicator));
}

inline std::string Hex(std::string_view bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes) {
        text += kDigits[c >> 4];
        text += kDigits[c & 15];
    }
    return text;
}

inline std::string Hex(const std::vector<KSBYTE_T>& bytes) {
    return Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace ks::test
