// The packed image of a row a UNION keeps in memory: per value its type in
// one byte, then only the bytes that type uses (a character or binary value
// as its length and its bytes with a NUL after them). An integer row takes
// 6 bytes instead of two whole value records.
#pragma once

#include <cstddef>

#include "lib/dbc/datatypes/value_types.h"

namespace ks::sql::execution {

// The bytes the image of `values` (columns + 1 entries) takes; false for a
// value of a type that refers to something beyond its own bytes.
bool PackedRowSize(const DBCVALUE* values, int columns, std::size_t& bytes);

// Writes the image of `values` into `image` (PackedRowSize bytes).
void PackRow(const DBCVALUE* values, int columns, KSBYTE_T* image);

// Loads the row of `image` into `values` (columns + 1 entries, cleared
// first): their characters and bytes point into the image.
void UnpackRow(const KSBYTE_T* image, DBCVALUE* values, int columns);

}  // namespace ks::sql::execution
