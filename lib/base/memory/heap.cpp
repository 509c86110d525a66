// Owner-based heaps: creating, resetting and destroying them, allocating and releasing blocks.
#include "lib/base/memory/heap.h"

#include <algorithm>
#include <new>
#include <utility>

#include "lib/base/memory/heap_areas.h"
#include "lib/base/memory/heap_block.h"
#include "lib/base/memory/heap_freeindex.h"
#include "lib/base/memory/heap_pool.h"
#include "lib/base/memory/heap_spares.h"
#include "lib/base/memory/largepages.h"

using ks::heap::FreeIndex;
using ks::heap::kBlockFree;
using ks::heap::kBlockHeaderSize;
using ks::heap::kBlockLast;
using ks::heap::kFrontMask;
using ks::heap::kHeapAlignment;
using ks::heap::kHeapGranularity;
using ks::heap::kMaxBlockSize;
using ks::heap::PELEMENT;
using ks::heap::tagHEAP;

namespace {

using AreaLock = ks::os::CriticalSection;

// Rounds a request up to the granularity; false when no block can be that
// large (this also keeps the rounding itself from wrapping).
bool RoundUp(std::size_t size, std::size_t& rounded) {
    if (size > kMaxBlockSize) {
        return false;
    }
    rounded = (size + kHeapGranularity - 1) / kHeapGranularity * kHeapGranularity;
    return true;
}

// The bytes of an area of `usable` bytes, with room for one spare block
// header behind its blocks.
std::size_t AreaBytes(std::size_t usable) {
    return sizeof(tagHEAP) + usable + kBlockHeaderSize;
}

// Kept for the next heap that grows when of a size statements use.
void FreeArea(tagHEAP* area) {
    if (!ks::heap::KeepSpareArea(area, AreaBytes(area->size))) {
        ::operator delete (area, std::align_val_t{kHeapAlignment});
    }
}

// An area of `usable` (rounded) bytes holding one free block, in no free
// list yet.
tagHEAP* AllocArea(std::size_t usable, AreaLock* mutex, FreeIndex* index) {
    void* memory = ks::heap::TakeSpareArea(AreaBytes(usable));
    if (memory == nullptr) {
        memory = ::operator new (AreaBytes(usable), std::align_val_t{kHeapAlignment}, std::nothrow);
        if (memory == nullptr) {
            return nullptr;
        }
        // A heap of one large area is walked all over: large pages save most
        // of its first-touch faults and address-cache misses.
        ks::os::AdviseLargePages(memory, sizeof(tagHEAP) + usable);
    }
    auto* area = static_cast<tagHEAP*>(memory);
    area->next = nullptr;
    area->size = usable;
    area->mutex = mutex;
    area->index = index;
    area->last = area;
    area->first.heap = area;
    area->first.flags = kBlockFree | kBlockLast;
    area->first.reserved = ks::heap::kFrontUsed;
    area->first.size = static_cast<std::uint32_t>(usable);
    if (!ks::heap::RegisterArea(area)) {
        FreeArea(area);
        return nullptr;
    }
    return area;
}

// Splits `rounded` bytes off the front of the free block `block`, which is
// in no list: the free remainder behind them, in no list either, or null
// when the block is too small to leave one.
PELEMENT Split(PELEMENT block, std::size_t rounded) {
    if (block->size < rounded + kBlockHeaderSize) {
        return nullptr;
    }
    auto* rest = reinterpret_cast<PELEMENT>(ks::heap::DataOf(block) + rounded);
    rest->heap = block->heap;
    rest->flags = block->flags;
    rest->reserved = ks::heap::kFrontUsed;
    rest->size = block->size - static_cast<std::uint32_t>(rounded + kBlockHeaderSize);
    ks::heap::NoteInFront(rest);
    block->size = static_cast<std::uint32_t>(rounded);
    block->flags &= static_cast<std::uint16_t>(~kBlockLast);
    return rest;
}

// Hands out the free block `block`, which is in no list, as a used block.
void* Hand(PELEMENT block) {
    block->flags &= static_cast<std::uint16_t>(~kBlockFree);
    ks::heap::NoteInFront(block);
    block->reserved = static_cast<std::uint16_t>((block->reserved & kFrontMask) |
                                                 ks::heap::CheckValue(block, block->heap));
    return ks::heap::DataOf(block);
}

// The remainder of a block carved from the top, or from a new area, stays
// the top while it is the larger free end; the other one is listed.
void KeepEnd(FreeIndex& index, PELEMENT rest) {
    if (rest->size == 0) {
        return;
    }
    if (index.top != nullptr && index.top->size >= rest->size) {
        index.Add(rest);
        return;
    }
    if (index.top != nullptr) {
        index.Add(index.top);
    }
    index.top = rest;
}

// Whether `block`, lying in `area` and holding a granule-aligned data
// address, is a used block of that area as its header says.
bool IsUsedBlockOf(const tagHEAP* area, PELEMENT block) {
    return (block->flags & ~kBlockLast) == 0 && block->heap == area &&
           (block->reserved & ~kFrontMask) == ks::heap::CheckValue(block, area) &&
           block->size <=
               static_cast<std::size_t>(ks::heap::LastData(area) - ks::heap::DataOf(block));
}

// Frees a used block and merges it with free neighbours on either side; a
// block merged with the top is the top.
void Release(PELEMENT block) {
    FreeIndex& index = *block->heap->index;
    block->flags |= kBlockFree;
    block->reserved &= kFrontMask;
    bool top = false;
    if (!ks::heap::IsLast(block)) {
        PELEMENT behind = ks::heap::NextBlock(block);
        if (ks::heap::IsFree(behind)) {
            top = behind == index.top;
            if (!top) {
                index.Remove(behind);
            }
            block->size += static_cast<std::uint32_t>(kBlockHeaderSize) + behind->size;
            block->flags = behind->flags;
        }
    }
    if (PELEMENT front = ks::heap::FreeInFront(block)) {
        if (front == index.top) {
            top = true;
        } else {
            index.Remove(front);
        }
        front->size += static_cast<std::uint32_t>(kBlockHeaderSize) + block->size;
        front->flags = block->flags;
        block = front;
    }
    if (top) {
        index.top = block;
    } else {
        index.Add(block);
    }
    ks::heap::NoteInFront(block);
}

}  // namespace

KSHEAP ks_hpcreate(KSSIZE_T Size) {
    std::size_t usable = 0;
    if (!RoundUp(Size, usable)) {
        return nullptr;
    }
    if (ks::heap::Poolable(usable)) {
        if (tagHEAP* kept = ks::heap::TakePooledHeap(usable)) {
            return kept;
        }
    }
    // No other thread knows the heap before it is returned: nothing to lock.
    AreaLock* mutex = nullptr;
    try {
        mutex = new AreaLock;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    auto* index = new (std::nothrow) FreeIndex{};
    tagHEAP* area = index != nullptr ? AllocArea(usable, mutex, index) : nullptr;
    if (area != nullptr) {
        index->top = usable > 0 ? &area->first : nullptr;
    } else {
        delete index;
        delete mutex;
    }
    return area;
}

int ks_hpdestroy(KSHEAP Heap) {
    if (Heap == nullptr) {
        return 0;
    }
    if (ks::heap::Poolable(Heap->size) && ks_hpreset(Heap) != 0 && ks::heap::PoolHeap(Heap)) {
        return 1;
    }
    AreaLock* mutex = Heap->mutex;
    mutex->lock();
    ks::heap::UnregisterHeap(Heap);
    delete Heap->index;
    for (tagHEAP* area = Heap; area != nullptr;) {
        tagHEAP* next = area->next;
        FreeArea(area);
        area = next;
    }
    mutex->unlock();
    delete mutex;
    return 1;
}

// The first area's block is laid out as AllocArea leaves it, and the free
// lists forget every block of the areas given back. The headers of the
// first area's blocks are marked free first, so that a block handed out
// before the reset and released after it is refused, as after a merge.
int ks_hpreset(KSHEAP Heap) {
    if (Heap == nullptr) {
        return 0;
    }
    Heap->mutex->lock();
    for (PELEMENT block = &Heap->first;; block = ks::heap::NextBlock(block)) {
        // Marked free as well: a place whose check value happens to be 0
        // would otherwise still pass for a used block.
        block->flags |= kBlockFree;
        block->reserved &= kFrontMask;
        if (ks::heap::IsLast(block)) {
            break;
        }
    }
    if (Heap->next != nullptr) {
        ks::heap::UnregisterHeap(Heap->next);
        for (tagHEAP* area = Heap->next; area != nullptr;) {
            tagHEAP* next = area->next;
            FreeArea(area);
            area = next;
        }
    }
    Heap->next = nullptr;
    Heap->last = Heap;
    *Heap->index = FreeIndex{};
    Heap->first.flags = kBlockFree | kBlockLast;
    Heap->first.reserved = ks::heap::kFrontUsed;
    Heap->first.size = static_cast<std::uint32_t>(Heap->size);
    Heap->index->top = Heap->size > 0 ? &Heap->first : nullptr;
    Heap->mutex->unlock();
    return 1;
}

// Any listed free block large enough serves, so a freed area of its own is
// reused by a later large request instead of the chain growing with each
// one; then the top. Only when neither holds the request is an area
// appended: of the heap's area size, or of the request itself when that is
// larger.
void* ks_hpalloc(KSHEAP Heap, KSSIZE_T usSize) {
    std::size_t rounded = 0;
    if (Heap == nullptr || !RoundUp(usSize, rounded)) {
        return nullptr;
    }
    Heap->mutex->lock();
    FreeIndex& index = *Heap->index;
    PELEMENT block = index.Any() ? index.Take(rounded) : nullptr;
    bool end = false;
    if (block == nullptr && index.top != nullptr && index.top->size >= rounded) {
        block = std::exchange(index.top, nullptr);
        end = true;
    }
    if (block == nullptr) {
        if (tagHEAP* added = AllocArea(std::max(Heap->size, rounded), Heap->mutex, Heap->index)) {
            Heap->last->next = added;
            Heap->last = added;
            block = &added->first;
            end = true;
        }
    }
    void* result = nullptr;
    if (block != nullptr) {
        if (PELEMENT rest = Split(block, rounded)) {
            if (end) {
                KeepEnd(index, rest);
            } else {
                index.Add(rest);
            }
        }
        result = Hand(block);
    }
    Heap->mutex->unlock();
    return result;
}

// The address is looked up among the areas of all heaps before the header
// in front of it is read, so that addresses of other allocators or of the
// stack give 0 without their memory being touched. Inside an area, the
// header must name the area, carry no flag but "last" and hold the check
// value of its place: bytes in front of an address inside a block, which
// are that block's data, or a stale header left there by merging, do not.
int ks_hpfree(void* pElement) {
    if (pElement == nullptr) {
        return 0;
    }
    // Only a hint, which never faults: the header is most likely wanted
    // once the lookup is done.
    __builtin_prefetch(static_cast<char*>(pElement) - kBlockHeaderSize);
    tagHEAP* area = ks::heap::AreaHolding(pElement);
    if (area == nullptr ||
        (static_cast<char*>(pElement) - ks::heap::FirstData(area)) % kHeapGranularity != 0) {
        return 0;
    }
    area->mutex->lock();
    PELEMENT block = ks::heap::HeaderOf(pElement);
    const bool used = IsUsedBlockOf(area, block);
    if (used) {
        Release(block);
    }
    area->mutex->unlock();
    return used ? -1 : 0;
}
