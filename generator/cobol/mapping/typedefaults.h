// Which COBOL field an SQL type becomes: field type code and null mapping
// code per SQL type, date formats and the split year. The defaults are the
// file handler's own, overridden by its machine-wide registry values, so
// that a generated layout matches what the file handler reads.
#pragma once

#include <array>
#include <cstdint>

namespace ks::cobolgen {

struct TypeDefaultRow {
    const char* value_name;       // registry value, "SQL_BIGINT" ...
    std::int16_t sql_types[2];    // the second repeats the first when alone
    std::int32_t field_type;      // field type code
    std::int32_t null_mapping;    // null mapping code
};

inline constexpr std::size_t kTypeDefaultRows = 20;

struct TypeDefaults {
    std::array<TypeDefaultRow, kTypeDefaultRows> rows;
    std::int32_t date_format = 0;
    std::int32_t time_format = 0;
    std::int32_t timestamp_format = 0;
    std::int32_t split_year = 0;
};

// The defaults, then the values of the file handler's registry keys that
// are valid; missing or invalid values leave the default.
TypeDefaults LoadTypeDefaults();

// Field type code and null mapping code of `sql_type`: 1 and the character
// null mapping for a type without a row.
std::int32_t FieldTypeOf(const TypeDefaults& defaults, std::int16_t sql_type);
std::int32_t NullMappingOf(const TypeDefaults& defaults, std::int16_t sql_type);

// Whether `code` is a field type code (1 to 24, 100 to 103, 200).
bool IsFieldTypeCode(std::int64_t code);

}  // namespace ks::cobolgen
