// The built-in type mapping: per SQL type, the COBOL field a column of it
// becomes in the file handler, in the configuration programs and in the
// database-to-COBOL generator; the names of the mapping's entries ("SQL_BIGINT",
// "SQL_BIGINT_NULL" ...); and the names the programs show for field types.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "lib/cobol/fieldtypes.h"
#include "lib/cobol/numericdate.h"

namespace ks::cobol {

// ODBC's SQL type codes, named here so that the mapping needs no ODBC header.
inline constexpr std::int16_t kSqlChar = 1;
inline constexpr std::int16_t kSqlNumeric = 2;
inline constexpr std::int16_t kSqlDecimal = 3;
inline constexpr std::int16_t kSqlInteger = 4;
inline constexpr std::int16_t kSqlSmallint = 5;
inline constexpr std::int16_t kSqlFloat = 6;
inline constexpr std::int16_t kSqlReal = 7;
inline constexpr std::int16_t kSqlDouble = 8;
inline constexpr std::int16_t kSqlDate = 9;
inline constexpr std::int16_t kSqlTime = 10;
inline constexpr std::int16_t kSqlTimestamp = 11;
inline constexpr std::int16_t kSqlVarchar = 12;
inline constexpr std::int16_t kSqlTypeDate = 91;
inline constexpr std::int16_t kSqlTypeTime = 92;
inline constexpr std::int16_t kSqlTypeTimestamp = 93;
inline constexpr std::int16_t kSqlLongvarchar = -1;
inline constexpr std::int16_t kSqlBinary = -2;
inline constexpr std::int16_t kSqlVarbinary = -3;
inline constexpr std::int16_t kSqlLongvarbinary = -4;
inline constexpr std::int16_t kSqlBigint = -5;
inline constexpr std::int16_t kSqlTinyint = -6;
inline constexpr std::int16_t kSqlBit = -7;
inline constexpr std::int16_t kSqlWchar = -8;
inline constexpr std::int16_t kSqlWvarchar = -9;
inline constexpr std::int16_t kSqlWlongvarchar = -10;
inline constexpr std::int16_t kSqlGuid = -11;

// Null mapping codes: what a field holds for SQL NULL.
inline constexpr std::int32_t kNullSpaces = 1;
inline constexpr std::int32_t kNullLowValues = 2;
inline constexpr std::int32_t kNullZero = 3;
inline constexpr std::int32_t kNullIndicator = 4;

// Bytes of a long column's field until a setting gives others.
inline constexpr std::int32_t kDefaultLongLength = 1024;

// One SQL type of the mapping and its built-in defaults. The file handler
// and the configuration programs differ on purpose for SQL_BIT only.
struct SqlTypeMapping {
    std::string_view name;                  // after "SQL_"
    std::array<std::int16_t, 2> sql_types;  // the ODBC 2 code, then the ODBC 3 or wide code
                                            // it also stands for (the first again when none)
    std::int32_t handler_type;              // the file handler's field type
    std::int32_t rm_type;                   // the file handler's under RM COBOL
    std::int32_t tools_type;                // the configuration programs' and the generator's
    std::int32_t null_mapping;
    bool long_column;     // has a SQL_<name>_LENGTH entry
    std::int32_t format;  // the configuration programs' SQL_<name>_FORMAT entry; 0: none
};

// In the order of their entries (by name): name, SQL types; handler, RM and
// configuration programs' field types, null mapping, long column, format.
// clang-format off
inline constexpr std::array<SqlTypeMapping, 20> kSqlTypeMappings = {{
    {"BIGINT",        {kSqlBigint, kSqlBigint},
      kComp5Signed,     kComp4Signed,     kComp5Signed,     kNullZero,      false, 0},
    {"BINARY",        {kSqlBinary, kSqlBinary},
      kAlphanumeric,    kAlphanumeric,    kAlphanumeric,    kNullLowValues, false, 0},
    {"BIT",           {kSqlBit, kSqlBit},
      kComp5Signed,     kComp4Signed,     kComp5,           kNullZero,      false, 0},
    {"CHAR",          {kSqlChar, kSqlWchar},
      kAlphanumeric,    kAlphanumeric,    kAlphanumeric,    kNullSpaces,    false, 0},
    {"DATE",          {kSqlDate, kSqlTypeDate},
      kOdbcDate,        kOdbcDate,        kOdbcDate,        kNullLowValues, false, kFormatYyyymmdd},
    {"DECIMAL",       {kSqlDecimal, kSqlDecimal},
      kDisplayTrailing, kDisplayTrailing, kDisplayTrailing, kNullZero,      false, 0},
    {"DOUBLE",        {kSqlDouble, kSqlDouble},
      kComp2,           kComp2,           kComp2,           kNullZero,      false, 0},
    {"FLOAT",         {kSqlFloat, kSqlFloat},
      kComp2,           kComp2,           kComp2,           kNullZero,      false, 0},
    {"GUID",          {kSqlGuid, kSqlGuid},
      kOdbcGuid,        kOdbcGuid,        kOdbcGuid,        kNullLowValues, false, 0},
    {"INTEGER",       {kSqlInteger, kSqlInteger},
      kComp5Signed,     kComp4Signed,     kComp5Signed,     kNullZero,      false, 0},
    {"LONGVARBINARY", {kSqlLongvarbinary, kSqlLongvarbinary},
      kAlphanumeric,    kAlphanumeric,    kAlphanumeric,    kNullLowValues, true,  0},
    {"LONGVARCHAR",   {kSqlLongvarchar, kSqlWlongvarchar},
      kAlphanumeric,    kAlphanumeric,    kAlphanumeric,    kNullSpaces,    true,  0},
    {"NUMERIC",       {kSqlNumeric, kSqlNumeric},
      kDisplayTrailing, kDisplayTrailing, kDisplayTrailing, kNullZero,      false, 0},
    {"REAL",          {kSqlReal, kSqlReal},
      kComp1,           kComp1,           kComp1,           kNullZero,      false, 0},
    {"SMALLINT",      {kSqlSmallint, kSqlSmallint},
      kComp5Signed,     kComp4Signed,     kComp5Signed,     kNullZero,      false, 0},
    {"TIME",          {kSqlTime, kSqlTypeTime},
      kOdbcTime,        kOdbcTime,        kOdbcTime,        kNullLowValues, false, kFormatHhmmss},
    {"TIMESTAMP",     {kSqlTimestamp, kSqlTypeTimestamp},
      kOdbcTimestamp,   kOdbcTimestamp,   kOdbcTimestamp,   kNullLowValues, false, kFormatYyyymmdd},
    {"TINYINT",       {kSqlTinyint, kSqlTinyint},
      kComp5Signed,     kComp4Signed,     kComp5Signed,     kNullZero,      false, 0},
    {"VARBINARY",     {kSqlVarbinary, kSqlVarbinary},
      kAlphanumeric,    kAlphanumeric,    kAlphanumeric,    kNullLowValues, false, 0},
    {"VARCHAR",       {kSqlVarchar, kSqlWvarchar},
      kAlphanumeric,    kAlphanumeric,    kAlphanumeric,    kNullSpaces,    false, 0},
}};
// clang-format on

// The row of `sql_type`, by either of its codes; null for another type.
const SqlTypeMapping* SqlTypeMappingOf(std::int16_t sql_type);

enum class MappingEntryKind { kType, kLength, kNull, kFormat };

struct MappingEntry {
    std::string_view name;  // "SQL_<name>", "SQL_<name>_LENGTH" ...
    const SqlTypeMapping* row;
    MappingEntryKind kind;
};

// Every entry of the mapping: per row SQL_<name>, SQL_<name>_LENGTH of a
// long column, SQL_<name>_NULL, SQL_<name>_FORMAT of a row with a format.
std::span<const MappingEntry> MappingEntries();
// The name of `row`'s entry of `kind`; empty when the row has none.
std::string_view EntryName(const SqlTypeMapping& row, MappingEntryKind kind);

// How many entries the mapping has, with or without the format entries.
constexpr std::size_t MappingEntryCount(bool with_formats) {
    std::size_t count = 0;
    for (const SqlTypeMapping& row : kSqlTypeMappings) {
        count += 2 + (row.long_column ? 1 : 0) + (with_formats && row.format != 0 ? 1 : 0);
    }
    return count;
}

// A field type code and the name the programs show for it.
struct FieldTypeName {
    std::int32_t code;
    std::string_view text;
};

// Every field type code (1 to 24, 100 to 103, 200) with its name, by code.
std::span<const FieldTypeName> FieldTypeNames();
// Whether `code` is a field type code.
bool IsFieldType(std::int64_t code);
// The name of field type `code`; empty for another code.
std::string_view FieldTypeText(std::int32_t code);

}  // namespace ks::cobol
