// The leading bytes of a key as an unsigned number of two words: a record
// whose number is less sorts before, equal numbers leave the order to the
// comparison of the whole key unless the number holds all of it. Binary,
// integer and double components count, in their order, up to sixteen bytes;
// the first of another type ends the number.
// Doubles without order (NaN) have no number that keeps the comparison's
// sense of them: callers leave such keys out.
#pragma once

#include <cstdint>

#include "lib/files/tempindex/tempindex_file.h"

namespace ks::files::temp {

struct KeyNumber {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    auto operator<=>(const KeyNumber&) const = default;
};

// True when the first component of `key` gives bytes to the number.
bool HasPrefix(const KeyLayout& key);
// True when every component gives all its bytes to the number: records of
// equal numbers then have equal keys.
bool PrefixHoldsKey(const KeyLayout& key);
KeyNumber KeyPrefix(const KeyLayout& key, const KSBYTE_T* record);

}  // namespace ks::files::temp
