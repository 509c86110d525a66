// For tests: a heap's blocks, free lists and areas checked against a walk over them.
#include "lib/base/memory/heap_check.h"

#include <cstring>
#include <set>

#include "lib/base/memory/heap_areas.h"
#include "lib/base/memory/heap_block.h"
#include "lib/base/memory/heap_freeindex.h"

namespace ks::heap {
namespace {

// Walks each area of a heap block by block and compares the headers, front notes and check values
// with what the walk itself shows, gathering the free blocks of a granule or more in a set. The
// index check then erases the top and each listed block from that set, so a block that cannot be
// erased is foreign or met twice, and one left over is in no list. The first fault found ends the
// check and is returned as text.
std::uint16_t ExpectedFront(PELEMENT front) {
    if (front == nullptr || !IsFree(front)) {
        return kFrontUsed;
    }
    return front->size == 0                  ? kFrontFreeEmpty
           : front->size == kHeapGranularity ? kFrontFreeGranule
                                             : kFrontFreeFooter;
}

// Checks the blocks of one area and collects its free blocks of a granule
// or more: those of the lists and the top.
std::string CheckArea(tagHEAP* area, std::set<PELEMENT>& listable) {
    if (AreaHolding(FirstData(area)) != area || AreaHolding(LastData(area)) != area) {
        return "area not registered";
    }
    PELEMENT front = nullptr;
    for (PELEMENT block = &area->first;; block = NextBlock(block)) {
        // The position is tested before the size, so the size is read only from a header that lies
        // inside the area. A last block of 0 bytes has its data exactly at LastData and passes.
        if (DataOf(block) > LastData(area) || block->size > LastData(area) - DataOf(block)) {
            return "block beyond the area's end";
        }
        if (block->heap != area || (block->flags & ~(kBlockFree | kBlockLast)) != 0) {
            return "block header names another area or unknown flags";
        }
        if ((block->reserved & kFrontMask) != ExpectedFront(front)) {
            return "wrong note on the block in front";
        }
        // The note gives only the kind of block; for more than one granule the distance back comes
        // from the footer, so a damaged footer shows up here.
        if (front != nullptr && IsFree(front) && FreeInFront(block) != front) {
            return "free block in front not found through its footer";
        }
        if (IsFree(block)) {
            if (front != nullptr && IsFree(front)) {
                return "free neighbours left unmerged";
            }
            if ((block->reserved & ~kFrontMask) != 0) {
                return "free block with a check value";
            }
            if (block->size > 0) {
                listable.insert(block);
            }
        } else if ((block->reserved & ~kFrontMask) != CheckValue(block, area)) {
            return "used block without its check value";
        }
        // If the flag is missing on the area's final block, the walk steps to a header past the
        // end and the bounds test above reports it.
        if (IsLast(block)) {
            return DataOf(block) + block->size == LastData(area) ? "" : "blocks end early";
        }
        front = block;
    }
}

std::string CheckIndex(const FreeIndex& index, std::set<PELEMENT>& listable) {
    if (index.top != nullptr) {
        // Erased before the lists are walked, so a top that is also listed fails there.
        if (listable.erase(index.top) == 0) {
            return "top is no free block of the heap";
        }
        if (!IsLast(index.top)) {
            return "top is not the last block of its area";
        }
    }
    for (std::size_t size_class = 0; size_class < kSizeClassCount; ++size_class) {
        PELEMENT preceding = nullptr;
        if (index.Marked(size_class) != (index.First(size_class) != nullptr)) {
            return "class " + std::to_string(size_class) + " marked wrongly";
        }
        for (PELEMENT block = index.First(size_class); block != nullptr;
             block = FreeIndex::Following(block)) {
            if (SizeClassOf(block->size) != size_class) {
                return "block listed in class " + std::to_string(size_class);
            }
            if (FreeIndex::Preceding(block) != preceding) {
                return "broken backward link in class " + std::to_string(size_class);
            }
            // Erasing also stops a list that loops, since a block met again is no longer in the
            // set.
            if (listable.erase(block) == 0) {
                return "listed block is no free block of the heap, or listed twice";
            }
            preceding = block;
        }
    }
    return listable.empty() ? "" : "free block missing from its list";
}

}  // namespace

// The heap must not be null: its last field is read after the loop. The index is checked once all
// areas are walked, because its lists run across them.
std::string CheckHeap(KSHEAP heap) {
    std::set<PELEMENT> listable;
    tagHEAP* last = heap;
    for (tagHEAP* area = heap; area != nullptr; area = area->next) {
        if (area->mutex != heap->mutex || area->index != heap->index) {
            return "area with another mutex or index";
        }
        std::string fault = CheckArea(area, listable);
        if (!fault.empty()) {
            return fault;
        }
        last = area;
    }
    if (heap->last != last) {
        return "last area not recorded";
    }
    return CheckIndex(*heap->index, listable);
}

}  // namespace ks::heap
