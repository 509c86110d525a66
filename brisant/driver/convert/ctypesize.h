// The size of one datum of a C type, as arrays of bound buffers step by it.
#pragma once

#include <cstddef>

#include "lib/odbc/odbcapi.h"

namespace ks::driver::convert {

// Octets of a fixed-size C type (SQL_C_DEFAULT resolved before); 0 for the
// character and binary types, whose size is the buffer's.
std::size_t FixedCTypeSize(SQLSMALLINT c_type);

}  // namespace ks::driver::convert
