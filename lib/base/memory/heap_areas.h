// Where the areas of every heap in the process lie, so that a release can
// tell an address some heap handed out from any other before it reads the
// header in front of it.
#pragma once

#include "lib/base/memory/heap.h"

namespace ks::heap {

// Records a new area; false when out of memory.
bool RegisterArea(tagHEAP* area);
// Forgets every area of a heap before their memory is freed.
void UnregisterHeap(const tagHEAP* heap);
// The area whose blocks may start their data at `address`, or null.
tagHEAP* AreaHolding(const void* address);

}  // namespace ks::heap
