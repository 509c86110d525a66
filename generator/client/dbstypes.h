// Type maps of the local back end between ODBC C types and SQL types.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ks::client {

// The SQL type bound for a parameter of C type `ctype` that the driver
// cannot describe; 0 for an unknown C type.
std::int16_t SqlTypeOfCType(std::int16_t ctype);
// The C type a describe reports for SQL type `sqltype`; 0 for an unknown one.
std::int16_t CTypeOfSqlType(std::int16_t sqltype);
// True for the wide character SQL types (-8, -9, -10).
bool IsWideCharType(std::int16_t sqltype);

// The zero-filled value bound in place of NULL for a parameter the driver
// describes as not nullable: `data` null and width 0 when the C type has none.
struct NullConstant {
    const void* data;
    std::size_t width;
};
NullConstant NullConstantOf(std::int16_t ctype);

}  // namespace ks::client
