// The layout of a heap's blocks, shared by the heap's own files.
//
// Bits 0-1 of every block's `reserved` say what lies in front of it: a used
// block (or nothing, for an area's first block), or a free block of 0 bytes,
// of one granule, or of more, whose size then sits in the last 4 bytes of its
// data (its footer). A released block finds a free block in front through
// them and merges with it at once. Bits 2-15 of a used block hold a check
// value derived from the block's and its area's addresses; a free block has
// none. A free block of at least one granule holds the links of its free list
// at the start of its data (heap_freeindex.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "lib/base/memory/heap.h"

namespace ks::heap {

constexpr std::uint16_t kFrontMask = 0x3;
constexpr std::uint16_t kFrontUsed = 0x0;
constexpr std::uint16_t kFrontFreeEmpty = 0x1;
constexpr std::uint16_t kFrontFreeGranule = 0x2;
constexpr std::uint16_t kFrontFreeFooter = 0x3;

inline char* DataOf(PELEMENT block) {
    return reinterpret_cast<char*>(block) + kBlockHeaderSize;
}

inline PELEMENT HeaderOf(void* data) {
    return reinterpret_cast<PELEMENT>(static_cast<char*>(data) - kBlockHeaderSize);
}

inline PELEMENT NextBlock(PELEMENT block) {
    return reinterpret_cast<PELEMENT>(DataOf(block) + block->size);
}

inline bool IsFree(const tagELEMENT* block) {
    return (block->flags & kBlockFree) != 0;
}

inline bool IsLast(const tagELEMENT* block) {
    return (block->flags & kBlockLast) != 0;
}

// First and last address a block of `area` can hand out as its data.
inline const char* FirstData(const tagHEAP* area) {
    return reinterpret_cast<const char*>(&area->first) + kBlockHeaderSize;
}
inline const char* LastData(const tagHEAP* area) {
    return FirstData(area) + area->size;
}

inline std::uint16_t CheckValue(const tagELEMENT* block, const tagHEAP* area) {
    const std::uint64_t mixed = (reinterpret_cast<std::uintptr_t>(block) ^
                                 (std::uint64_t{reinterpret_cast<std::uintptr_t>(area)} << 20)) *
                                0x9E3779B97F4A7C15u;
    return static_cast<std::uint16_t>(mixed >> 48) & static_cast<std::uint16_t>(~kFrontMask);
}

inline void SetFront(PELEMENT block, std::uint16_t front) {
    block->reserved = static_cast<std::uint16_t>((block->reserved & ~kFrontMask) | front);
}

// Tells the block behind `block`, if any, what `block` now is, and writes the
// footer of a free block that needs one.
inline void NoteInFront(PELEMENT block) {
    if (IsLast(block)) {
        return;
    }
    std::uint16_t front = kFrontUsed;
    if (IsFree(block)) {
        front = block->size == 0                  ? kFrontFreeEmpty
                : block->size == kHeapGranularity ? kFrontFreeGranule
                                                  : kFrontFreeFooter;
    }
    if (front == kFrontFreeFooter) {
        std::memcpy(DataOf(block) + block->size - sizeof block->size, &block->size,
                    sizeof block->size);
    }
    SetFront(NextBlock(block), front);
}

// The free block right in front of `block`, or null when that one is used or
// `block` is the first of its area.
inline PELEMENT FreeInFront(PELEMENT block) {
    std::uint32_t size = 0;
    switch (block->reserved & kFrontMask) {
        case kFrontUsed:
            return nullptr;
        case kFrontFreeEmpty:
            break;
        case kFrontFreeGranule:
            size = kHeapGranularity;
            break;
        default:
            std::memcpy(&size, reinterpret_cast<char*>(block) - sizeof size, sizeof size);
            break;
    }
    return reinterpret_cast<PELEMENT>(reinterpret_cast<char*>(block) - size - kBlockHeaderSize);
}

}  // namespace ks::heap
