/*
 * Walks one area's blocks in address order and sums the free ones, taking no lock.
 */
#include "lib/base/heap_check.h"

namespace ks::heap {

KSSIZE_T RecountReclaimable(const tagHEAP* area) {
    KSSIZE_T total = 0;
    const tagELEMENT* block = &area->first;
    for (;;) {
        if ((block->flags & kBlockFree) != 0) {
            total += block->size + kBlockHeaderSize;
        }
        // Tested only after counting, since the last block may itself be free.
        if ((block->flags & kBlockLast) != 0) {
            return total;
        }
        block = reinterpret_cast<const tagELEMENT*>(reinterpret_cast<const char*>(block) +
                                                    kBlockHeaderSize + block->size);
    }
}

}  // namespace ks::heap
