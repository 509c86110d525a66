// The free blocks of one heap, in doubly linked lists by size class, with a
// bitmap of the classes that hold any. Sizes below kExactGranules granules
// have one class each; above, every doubling of the size is split into
// 2^kSubclassBits classes. A free block holds its two links at the start of
// its data; blocks of 0 bytes have no room for them and are in no list (they
// merge into a neighbour when that is released).
//
// Taking a block is constant time: the first block of the first non-empty
// class whose every block is large enough. Only when there is none is the
// request's own class searched block by block.
//
// The free block at the end of the newest area, the heap's top, stays out
// of the lists: requests no listed block serves are carved from it one
// after the other without any list work, and a block released in front of
// it merges back into it.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "lib/base/memory/heap.h"

namespace ks::heap {

constexpr std::size_t kExactGranules = 64;
constexpr unsigned kSubclassBits = 2;

// Class of a free block of `size` bytes.
constexpr std::size_t SizeClassOf(std::size_t size) {
    const std::size_t granules = size / kHeapGranularity;
    if (granules < kExactGranules) {
        return granules;
    }
    constexpr auto kExactTop = static_cast<unsigned>(std::bit_width(kExactGranules)) - 1;
    const auto top = static_cast<unsigned>(std::bit_width(granules)) - 1;
    const std::size_t sub = (granules >> (top - kSubclassBits)) & ((1u << kSubclassBits) - 1);
    return kExactGranules + ((top - kExactTop) << kSubclassBits) + sub;
}

constexpr std::size_t kSizeClassCount = SizeClassOf(kMaxBlockSize) + 1;

struct FreeIndex {
    // Adds a free block to its class (blocks of 0 bytes are left out).
    void Add(PELEMENT block);
    // Removes a free block from its class (blocks of 0 bytes are in none).
    void Remove(PELEMENT block);
    // Removes and returns a free block of at least `size` bytes, or null.
    PELEMENT Take(std::size_t size);
    // Whether any block is listed: a heap that frees little lists nothing
    // most of the time, and its requests need no call to Take.
    bool Any() const { return listed_ != 0; }

    // For checks: the first block of a class, the blocks after and before
    // a block in its list, and whether the class is marked as holding any.
    PELEMENT First(std::size_t size_class) const { return heads_[size_class]; }
    static PELEMENT Following(PELEMENT block);
    static PELEMENT Preceding(PELEMENT block);
    bool Marked(std::size_t size_class) const;

    // The top: a free block of at least one granule in no list, the last of
    // its area; null when there is none.
    PELEMENT top = nullptr;

  private:
    static constexpr std::size_t kWordBits = 64;
    PELEMENT FirstAtOrAbove(std::size_t size_class) const;
    void Mark(std::size_t size_class, bool any);

    std::array<PELEMENT, kSizeClassCount> heads_{};
    std::array<std::uint64_t, (kSizeClassCount + kWordBits - 1) / kWordBits> marked_{};
    std::size_t listed_ = 0;
};

}  // namespace ks::heap
