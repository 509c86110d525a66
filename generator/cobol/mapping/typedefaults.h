// Which COBOL field an SQL type becomes: field type code and null mapping
// code per SQL type, date formats and the split year. The defaults are the
// file handler's own, overridden by its machine-wide registry values, so
// that a generated layout matches what the file handler reads.
#pragma once

#include <array>
#include <cstdint>

#include "lib/cobol/typemap.h"

namespace ks::cobolgen {

struct TypeDefaultRow {
    const cobol::SqlTypeMapping* sql_type;  // its SQL type codes and registry values
    std::int32_t field_type;                // field type code
    std::int32_t null_mapping;              // null mapping code
};

inline constexpr std::size_t kTypeDefaultRows = cobol::kSqlTypeMappings.size();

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

// Field type code and null mapping code of `sql_type` (wide types as their
// narrow ones, the ODBC 3 date and time codes as the ODBC 2 ones, as the file
// handler maps them): 1 and the character null mapping for a type without a row.
std::int32_t FieldTypeOf(const TypeDefaults& defaults, std::int16_t sql_type);
std::int32_t NullMappingOf(const TypeDefaults& defaults, std::int16_t sql_type);

}  // namespace ks::cobolgen
