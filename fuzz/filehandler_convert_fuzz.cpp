// Feeds arbitrary record bytes through the file handler's record
// conversions. The first bytes choose the field (type code, length, scale,
// null mapping, date format, split year, text conversion) and the column's C
// type; the rest is the record. A field read into a value and written back
// must read as the same value again. Any memory error, undefined behaviour or
// broken promise aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runtime/filehandler/conversion/convert.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/settings/typemap.h"

namespace {

using namespace ks::fh;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

constexpr std::int32_t kTypes[] = {1,  2,  3,   4,   5,   6,   7,   8,  9,  10, 11,
                                   12, 13, 14,  15,  16,  17,  18,  19, 20, 21, 22,
                                   23, 24, 100, 101, 102, 103, 200, 0,  99};
constexpr std::int16_t kCTypes[][2] = {
    {SQL_C_CHAR, SQL_VARCHAR},        {SQL_C_CHAR, SQL_CHAR},
    {SQL_C_CHAR, SQL_DECIMAL},        {SQL_C_SSHORT, SQL_SMALLINT},
    {SQL_C_SLONG, SQL_INTEGER},       {SQL_C_SBIGINT, SQL_BIGINT},
    {SQL_C_STINYINT, SQL_TINYINT},    {SQL_C_BIT, SQL_BIT},
    {SQL_C_FLOAT, SQL_REAL},          {SQL_C_DOUBLE, SQL_DOUBLE},
    {SQL_C_BINARY, SQL_VARBINARY},    {SQL_C_TYPE_DATE, SQL_TYPE_DATE},
    {SQL_C_TYPE_TIME, SQL_TYPE_TIME}, {SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},
    {SQL_C_GUID, SQL_GUID},
};

struct Table {
    FHENV env;
    FHFILE file;
    Table() {
        LoadTypeMap(kHandlerKindDefaults, env.type_map);
        file.env = &env;
    }
};

bool SameValue(const FHVALUE& a, const FHVALUE& b) {
    if (a.indicator != b.indicator || a.c_type != b.c_type) {
        return false;
    }
    if (a.is_null()) {
        return true;
    }
    if (a.c_type == SQL_C_CHAR || a.c_type == SQL_C_BINARY) {
        auto length = static_cast<size_t>(a.indicator);
        return std::equal(a.buffer.begin(), a.buffer.begin() + static_cast<std::ptrdiff_t>(length),
                          b.buffer.begin());
    }
    return a.scalar == b.scalar;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr size_t kHeader = 8;
    if (size < kHeader) {
        return 0;
    }
    static Table table;
    FHFIELD field;
    field.column = "F";
    field.type = kTypes[data[0] % std::size(kTypes)];
    field.length = data[1] % 64;
    field.scale = data[2] % 24;
    field.null_mapping = data[3] % 6;
    field.format = data[4] % 12;
    field.split_year = data[5] % 100;
    field.text_conversion = (data[6] >> 4) % 3;
    field.nullable = (data[6] >> 6) % 3;
    const auto& c_type = kCTypes[data[7] % std::size(kCTypes)];
    field.c_type = c_type[0];
    field.sql_type = c_type[1];
    field.column_size = data[6] & 0x0F ? (data[6] & 0x0F) * 4 : 0;
    table.file.dbms_kind = data[3] >> 6;
    std::vector<KSBYTE_T> record(data + kHeader, data + size);

    FHVALUE first;
    ConvertResult read = FieldToValue(table.file, field, first, record, (data[3] >> 3) & 1);
    Require(read.ok() || read.field == &field);
    if (!read.ok()) {
        return 0;
    }
    Require(first.is_null() || first.indicator >= 0);
    field.value = first;
    std::vector<KSBYTE_T> written(record.size(), 0xEE);
    ConvertResult write = ColumnToField(table.file, field, written);
    if (!write.ok() || first.is_null()) {
        return 0;
    }
    // Texts may be cut to a date or translated; numbers come back as they were.
    bool lossless_text = field.text_conversion == 0 && field.c_type != SQL_C_TYPE_TIMESTAMP;
    if (field.type == kAlphanumeric && !lossless_text) {
        return 0;
    }
    FHVALUE second;
    Require(FieldToValue(table.file, field, second, written, false).ok());
    Require(SameValue(first, second));
    return 0;
}
