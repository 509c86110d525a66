// Emptied heaps kept for reuse: statements create and destroy several small
// heaps each, and a kept one saves the allocations and the registration of
// a new one.
#pragma once

#include <cstddef>

#include "lib/base/memory/heap.h"

namespace ks::heap {

// Whether a heap of areas of `usable` bytes is kept when destroyed.
bool Poolable(std::size_t usable) noexcept;

// An emptied heap of areas of `usable` bytes, or null when none is kept.
tagHEAP* TakePooledHeap(std::size_t usable) noexcept;

// Keeps `heap`, emptied to its first area; false when enough are kept
// already and the caller is to destroy it.
bool PoolHeap(tagHEAP* heap) noexcept;

}  // namespace ks::heap
