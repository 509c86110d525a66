// For tests only: checks everything a heap keeps about its blocks against a
// walk over them. Not for use by the library; the caller makes sure no other
// thread uses the heap meanwhile.
#pragma once

#include <string>

#include "lib/base/memory/heap.h"

namespace ks::heap {

// Empty when the heap is consistent, otherwise what is wrong first: blocks
// that do not tile an area, a used block without its check value, free
// neighbours left unmerged, a wrong note on the block in front, a free block
// missing from its list or listed where it does not belong, an area that
// releases would not find.
std::string CheckHeap(KSHEAP heap);

}  // namespace ks::heap
