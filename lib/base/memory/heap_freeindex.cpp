// A heap's free blocks: lists by size class, the bitmap of classes, taking a block.
#include "lib/base/memory/heap_freeindex.h"

#include <cstring>

#include "lib/base/memory/heap_block.h"

namespace ks::heap {
namespace {

// Keeps one doubly linked list per size class, with the links stored inside the free blocks and
// one bit per class telling whether its list has a head. Add and Remove keep heads, bits and count
// in step, and Take uses the bits to skip empty classes. The class is worked out again from the
// block's size on removal, so a size must not change while its block is listed. Locking and the
// free flag are left to the caller.
static_assert(kHeapGranularity >= 2 * sizeof(PELEMENT), "a free granule holds two links");

PELEMENT LoadLink(PELEMENT block, std::size_t slot) {
    PELEMENT link = nullptr;
    std::memcpy(&link, DataOf(block) + slot * sizeof link, sizeof link);
    return link;
}

void StoreLink(PELEMENT block, std::size_t slot, PELEMENT link) {
    std::memcpy(DataOf(block) + slot * sizeof link, &link, sizeof link);
}

constexpr std::size_t kFollowing = 0;
constexpr std::size_t kPreceding = 1;

// Whether every block of the class of `size` is at least `size` bytes.
bool StartsItsClass(std::size_t size) {
    // Sizes are multiples of the granule, so a size starts its class when one granule less falls
    // in another. 1024 bytes (class 64) does, as 1008 is in class 63; 1040 is also in class 64 and
    // does not.
    return size == 0 || SizeClassOf(size - kHeapGranularity) != SizeClassOf(size);
}

}  // namespace

PELEMENT FreeIndex::Following(PELEMENT block) {
    return LoadLink(block, kFollowing);
}

PELEMENT FreeIndex::Preceding(PELEMENT block) {
    return LoadLink(block, kPreceding);
}

bool FreeIndex::Marked(std::size_t size_class) const {
    return (marked_[size_class / kWordBits] >> (size_class % kWordBits) & 1) != 0;
}

void FreeIndex::Mark(std::size_t size_class, bool any) {
    const std::uint64_t bit = std::uint64_t{1} << (size_class % kWordBits);
    std::uint64_t& word = marked_[size_class / kWordBits];
    word = any ? word | bit : word & ~bit;
}

void FreeIndex::Add(PELEMENT block) {
    if (block->size == 0) {
        return;
    }
    const std::size_t size_class = SizeClassOf(block->size);
    PELEMENT head = heads_[size_class];
    StoreLink(block, kFollowing, head);
    StoreLink(block, kPreceding, nullptr);
    if (head != nullptr) {
        StoreLink(head, kPreceding, block);
    }
    heads_[size_class] = block;
    Mark(size_class, true);
    ++listed_;
}

void FreeIndex::Remove(PELEMENT block) {
    if (block->size == 0) {
        return;
    }
    const std::size_t size_class = SizeClassOf(block->size);
    PELEMENT following = Following(block);
    PELEMENT preceding = Preceding(block);
    if (following != nullptr) {
        StoreLink(following, kPreceding, preceding);
    }
    if (preceding != nullptr) {
        StoreLink(preceding, kFollowing, following);
    } else {
        // Without a preceding block this one is the head, so only here can the class become empty.
        heads_[size_class] = following;
        Mark(size_class, following != nullptr);
    }
    --listed_;
}

PELEMENT FreeIndex::FirstAtOrAbove(std::size_t size_class) const {
    for (std::size_t word = size_class / kWordBits; word < marked_.size(); ++word) {
        std::uint64_t bits = marked_[word];
        if (word == size_class / kWordBits) {
            // Hides the lower classes sharing the first word: for class 70, bits 0 to 5 of word 1.
            bits &= ~std::uint64_t{0} << (size_class % kWordBits);
        }
        if (bits != 0) {
            return heads_[word * kWordBits + static_cast<std::size_t>(std::countr_zero(bits))];
        }
    }
    return nullptr;
}

PELEMENT FreeIndex::Take(std::size_t size) {
    if (!Any()) {
        return nullptr;
    }
    const std::size_t own_class = SizeClassOf(size);
    // For 1040 bytes, class 64 may hold blocks of only 1024, so the search starts at class 65,
    // whose blocks have 1280 or more.
    const std::size_t start = StartsItsClass(size) ? own_class : own_class + 1;
    PELEMENT found = start < kSizeClassCount ? FirstAtOrAbove(start) : nullptr;
    // First fit in the request's own class, skipped when the search above already covered it.
    for (PELEMENT block = start != own_class ? heads_[own_class] : nullptr;
         found == nullptr && block != nullptr; block = Following(block)) {
        if (block->size >= size) {
            found = block;
        }
    }
    if (found != nullptr) {
        Remove(found);
    }
    return found;
}

}  // namespace ks::heap
