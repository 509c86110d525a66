// The key-definition block of a File Control Description: a global part of
// 14 bytes, 16 bytes per key, 10 bytes per component, big-endian numbers.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/dbc/messages/types.h"

namespace ks::mf {

struct KeyComponent {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

struct KeyDefinition {
    bool unique = true;
    std::vector<KeyComponent> components;
};

inline constexpr KSBYTE_T kKeyFirst = 0x10;
inline constexpr KSBYTE_T kKeyDuplicates = 0x40;

// The block of `keys`: the first key flagged 0x10, keys with duplicates 0x40.
std::vector<KSBYTE_T> BuildKeyBlock(const std::vector<KeyDefinition>& keys);
// The keys of a block of `size` bytes; what lies outside it is not read.
std::vector<KeyDefinition> ReadKeyBlock(const KSBYTE_T* block, std::size_t size);

}  // namespace ks::mf
