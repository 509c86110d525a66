// The leading bytes of a key as one unsigned number: a record whose number
// is less sorts before, equal numbers leave the order to the comparison of
// the whole key. Binary, integer and double components count, in their
// order, up to eight bytes; the first of another type ends the number.
// Doubles without order (NaN) have no number that keeps the comparison's
// sense of them: callers leave such keys out.
#pragma once

#include <cstdint>

#include "lib/files/tempindex_file.h"

namespace ks::files::temp {

// True when the first component of `key` gives bytes to the number.
bool HasPrefix(const KeyLayout& key);
std::uint64_t KeyPrefix(const KeyLayout& key, const KSBYTE_T* record);

}  // namespace ks::files::temp
