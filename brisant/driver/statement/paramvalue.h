// One parameter value as the application's buffer holds it, read by its C
// type into the value handed to the data-access client.
#pragma once

#include <cstddef>
#include <string>

#include "brisant/driver/handles/records.h"

namespace ks::driver {

// The value of `data` of C type `c_type` and `length` bytes (SQL_NTS: up to
// the first NUL); character and binary bytes go to `bytes`, which the value
// points at once the values are handed over. False with the reason in
// `queue` for a value that does not fit or a type not read.
bool ReadParameterDatum(DBCHANDLE queue, SQLSMALLINT c_type, const void* data, SQLLEN length,
                        DBCVALUE& value, std::string& bytes);

// The size of one datum of a fixed-size C type; 0 for character and binary
// data, whose size is the buffer's.
std::size_t CTypeSize(SQLSMALLINT c_type);

// Character and binary values point at their bytes.
void PointAtBytes(DBCVALUE& value, std::string& bytes);

}  // namespace ks::driver
