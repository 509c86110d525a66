// Large areas of memory backed by large pages where the system offers them
// on request: one fault then maps megabytes instead of 4 KiB, and the walk
// through a large heap misses the address cache less often.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ks::os {

// The part of [begin, begin + size) made of whole large pages of
// `page_size` bytes (a power of two); empty (first == last) when there is
// none.
struct PageRange {
    std::uintptr_t first = 0;
    std::uintptr_t last = 0;
};
PageRange WholePages(std::uintptr_t begin, std::size_t size, std::size_t page_size) noexcept;

// Asks for large pages under the whole large pages of the area; only a hint,
// which changes nothing the area holds.
void AdviseLargePages(void* memory, std::size_t size) noexcept;

}  // namespace ks::os
