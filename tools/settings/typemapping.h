// The type mapping of the Micro Focus COBOL system as the file handler's
// configuration keeps it: per SQL type its COBOL type, NULL representation,
// and for some a field length or a date and time layout (the rows of
// lib/cobol/typemap.h); whether a type value is a COBOL type.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "lib/cobol/typemap.h"

namespace ks::settings {

// Whether `code` is a COBOL type code (1 to 24, 100 to 103 and 200).
bool IsCobolType(std::int32_t code);

using cobol::kDefaultLongLength;

// One SQL type of the mapping. The NULL defaults are the file handler's own codes, so
// that writing the defaults does not change how it maps NULLs.
struct MappingRow {
    std::int16_t sql_type;
    std::string_view name;       // the name of its type value
    std::string_view null_name;  // the name of its NULL value
    std::int32_t type;
    std::int32_t null_value;
    std::string_view length_name;  // empty when the row has no length
    std::string_view layout_name;  // empty when the row has no layout
    std::int32_t layout = 0;
};

// The twenty rows in list order.
std::span<const MappingRow> MappingRows();

// The 47 values of the "MicroFocus" key in the order they are read, written
// and exported.
std::span<const std::string_view> MicroFocusValueNames();

}  // namespace ks::settings
