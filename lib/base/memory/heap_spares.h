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
// let go, the one kept last of that size, or null when none is kept.
void* TakeSpareArea(std::size_t bytes) noexcept;

// Keeps `memory` of `bytes`, from ::operator new aligned to kHeapAlignment;
// the areas kept longest are freed to stay within the bound. False when it
// is too large to keep (or under the sanitizers), and the caller frees it.
bool KeepSpareArea(void* memory, std::size_t bytes) noexcept;

}  // namespace ks::heap
