// The key-definition block of a table with fields A (offset 0, length 4),
// B (4, 6) and C (10, 5), a primary key on (A, B) and a non-unique index on
// C: two keys, the first marked prime, the second with duplicates.
#pragma once

#include <vector>

#include "lib/dbc/messages/types.h"

namespace ks::test {

inline const std::vector<KSBYTE_T> kKeyBlockExample = {
    0x00, 0x4C, 0,    0,    0,    0,    0x00, 0x02, 0, 0,    0, 0, 0, 0,  // length 76, 2 keys
    0x00, 0x02, 0x00, 0x2E, 0x10, 0,    0,    0,    0, 0,    0, 0, 0, 0,
    0,    0,  // key 1: 2 at 46, prime
    0x00, 0x01, 0x00, 0x42, 0x40, 0,    0,    0,    0, 0,    0, 0, 0, 0,
    0,    0,                                                  // key 2: 1 at 66, dups
    0,    0,    0,    0,    0,    0x00, 0,    0,    0, 0x04,  // A
    0,    0,    0,    0,    0,    0x04, 0,    0,    0, 0x06,  // B
    0,    0,    0,    0,    0,    0x0A, 0,    0,    0, 0x05,  // C
};

}  // namespace ks::test
