#include "lib/base/heap.h"

#include <algorithm>
#include <new>

using ks::heap::kBlockFree;
using ks::heap::kBlockHeaderSize;
using ks::heap::kBlockLast;
using ks::heap::kHeapAlignment;
using ks::heap::kHeapGranularity;
using ks::heap::kMaxBlockSize;
using ks::heap::PELEMENT;
using ks::heap::tagHEAP;

namespace {

char* DataOf(PELEMENT block) {
    return reinterpret_cast<char*>(block) + kBlockHeaderSize;
}

PELEMENT HeaderOf(void* data) {
    return reinterpret_cast<PELEMENT>(static_cast<char*>(data) - kBlockHeaderSize);
}

PELEMENT NextBlock(PELEMENT block) {
    return reinterpret_cast<PELEMENT>(DataOf(block) + block->size);
}

// Rounds a request up to the granularity; false when no block can be that
// large (this also keeps the rounding itself from wrapping).
bool RoundUp(std::size_t size, std::size_t& rounded) {
    if (size > kMaxBlockSize) {
        return false;
    }
    rounded = (size + kHeapGranularity - 1) / kHeapGranularity * kHeapGranularity;
    return true;
}

// An area of `usable` (rounded) bytes holding one free block, with room for
// one spare block header behind it; `head` is null for a heap's first area.
tagHEAP* AllocArea(std::size_t usable, KSMUTEX mutex, tagHEAP* head, std::size_t index) {
    void* memory = ::operator new (sizeof(tagHEAP) + usable + kBlockHeaderSize,
                                   std::align_val_t{kHeapAlignment}, std::nothrow);
    if (memory == nullptr) {
        return nullptr;
    }
    auto* area = static_cast<tagHEAP*>(memory);
    area->next = nullptr;
    area->size = usable;
    area->mutex = mutex;
    area->fse = &area->first;
    area->reclaimable = usable + kBlockHeaderSize;
    area->head = head != nullptr ? head : area;
    area->index = index;
    area->roomy = area;
    area->roomy_need = 0;
    area->first.heap = nullptr;
    area->first.flags = kBlockFree | kBlockLast;
    area->first.reserved = 0;
    area->first.size = static_cast<std::uint32_t>(usable);
    return area;
}

void FreeArea(tagHEAP* area) {
    ::operator delete (area, std::align_val_t{kHeapAlignment});
}

// Merges runs of free blocks from the hint to the end of the area, and moves
// the hint to the first free block met when it stood on a used one.
void MergeFreeBlocks(tagHEAP* area) {
    PELEMENT block = area->fse;
    const bool hint_free = (block->flags & kBlockFree) != 0;
    bool met_free = false;
    for (;;) {
        if ((block->flags & kBlockFree) != 0) {
            if (!hint_free && !met_free) {
                area->fse = block;
            }
            met_free = true;
            while ((block->flags & kBlockLast) == 0) {
                PELEMENT follower = NextBlock(block);
                if ((follower->flags & kBlockFree) == 0) {
                    break;
                }
                block->size += static_cast<std::uint32_t>(kBlockHeaderSize) + follower->size;
                block->flags = follower->flags;
            }
        }
        if ((block->flags & kBlockLast) != 0) {
            break;
        }
        block = NextBlock(block);
    }
    if (!met_free && !hint_free) {
        area->fse = block;
    }
}

// Whether merging could give the area a free block of `rounded` bytes.
bool MayHold(const tagHEAP* area, std::size_t rounded) {
    return area->size >= rounded && area->reclaimable >= rounded + kBlockHeaderSize;
}

// First fit from the hint to the end of the area; a larger block is split
// and the hint moves to the free remainder.
PELEMENT TakeBlock(tagHEAP* area, std::size_t rounded) {
    for (PELEMENT block = area->fse;; block = NextBlock(block)) {
        if ((block->flags & kBlockFree) != 0 && block->size >= rounded) {
            if (block->size >= rounded + kBlockHeaderSize) {
                auto* rest = reinterpret_cast<PELEMENT>(DataOf(block) + rounded);
                rest->heap = nullptr;
                rest->flags = block->flags;
                rest->reserved = 0;
                rest->size = block->size - static_cast<std::uint32_t>(rounded + kBlockHeaderSize);
                block->size = static_cast<std::uint32_t>(rounded);
                block->flags &= static_cast<std::uint16_t>(~kBlockLast);
                area->fse = rest;
            }
            block->flags &= static_cast<std::uint16_t>(~kBlockFree);
            block->heap = area;
            area->reclaimable -= block->size + kBlockHeaderSize;
            return block;
        }
        if ((block->flags & kBlockLast) != 0) {
            return nullptr;
        }
    }
}

}  // namespace

KSHEAP ks_hpcreate(KSSIZE_T Size) {
    std::size_t usable = 0;
    if (!RoundUp(Size, usable)) {
        return nullptr;
    }
    KSMUTEX mutex = ks_mucreate(1);
    if (mutex == nullptr) {
        return nullptr;
    }
    tagHEAP* area = AllocArea(usable, mutex, nullptr, 0);
    ks_murelease(mutex);
    if (area == nullptr) {
        ks_mudestroy(mutex);
    }
    return area;
}

int ks_hpdestroy(KSHEAP Heap) {
    if (Heap == nullptr) {
        return 0;
    }
    KSMUTEX mutex = Heap->mutex;
    ks_murequest(mutex);
    for (tagHEAP* area = Heap; area != nullptr;) {
        tagHEAP* next = area->next;
        FreeArea(area);
        area = next;
    }
    ks_murelease(mutex);
    ks_mudestroy(mutex);
    return 1;
}

// Every area that may hold the request is searched in chain order, so a
// freed area of its own is reused by a later large request instead of the
// chain growing with each one. Areas at the front known to be too full are
// not visited again, the others cost one comparison each when too full.
// Only when nothing fits is an area appended: of the heap's area size, or of
// the request itself when that is larger.
void* ks_hpalloc(KSHEAP Heap, KSSIZE_T usSize) {
    std::size_t rounded = 0;
    if (Heap == nullptr || !RoundUp(usSize, rounded) || !ks_murequest(Heap->mutex)) {
        return nullptr;
    }
    void* result = nullptr;
    const std::size_t need = rounded + kBlockHeaderSize;
    tagHEAP* area = need >= Heap->roomy_need ? Heap->roomy : Heap;
    // Every area passed over has less than `need` reclaimable bytes, and so
    // has every area before the start: the first one tried becomes `roomy`.
    tagHEAP* tried = nullptr;
    for (;; area = area->next) {
        if (MayHold(area, rounded)) {
            tried = tried != nullptr ? tried : area;
            MergeFreeBlocks(area);
            if (PELEMENT block = TakeBlock(area, rounded)) {
                result = DataOf(block);
            }
        }
        if (result != nullptr || area->next == nullptr) {
            break;
        }
    }
    if (result == nullptr) {
        if (tagHEAP* added =
                AllocArea(std::max(Heap->size, rounded), Heap->mutex, Heap, area->index + 1)) {
            area->next = added;
            tried = tried != nullptr ? tried : added;
            result = DataOf(TakeBlock(added, rounded));
        }
    }
    if (tried != nullptr) {
        Heap->roomy = tried;
        Heap->roomy_need = need;
    }
    ks_murelease(Heap->mutex);
    return result;
}

int ks_hpfree(void* pElement) {
    if (pElement == nullptr) {
        return 0;
    }
    PELEMENT block = HeaderOf(pElement);
    tagHEAP* area = block->heap;
    if (area == nullptr || !ks_murequest(area->mutex)) {
        return 0;
    }
    int result = 0;
    // The owner is cleared with the free flag, so a second release of the
    // same block (or of one merged into a neighbour since) changes nothing.
    if (block->heap == area && (block->flags & kBlockFree) == 0) {
        block->flags |= kBlockFree;
        block->heap = nullptr;
        area->reclaimable += block->size + kBlockHeaderSize;
        if (area->index < area->head->roomy->index) {
            area->head->roomy = area;
        }
        if (block < area->fse) {
            area->fse = block;
        }
        result = -1;
    }
    ks_murelease(area->mutex);
    return result;
}
