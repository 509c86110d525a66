// Areas that heaps let go, kept for the next heap that grows. Statements
// create, grow and destroy their heaps by the dozen; each new area taken
// from the C library is a large request, and each large request first
// merges every small block freed since with its free neighbours, neighbours
// that large queries leave scattered over the whole process heap. A kept
// area of the same size serves instead, without the C library.
#pragma once

#include <cstddef>

namespace ks::heap {

// Memory of `bytes` (an area's whole size, header included) that a heap
// let go, or null when none of that size is kept.
void* TakeSpareArea(std::size_t bytes) noexcept;

// Keeps the area `memory` of `bytes`; false when it is too large or enough
// are kept already, and the caller is to free it.
bool KeepSpareArea(void* memory, std::size_t bytes) noexcept;

}  // namespace ks::heap
