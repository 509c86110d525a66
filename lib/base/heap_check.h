// For tests only: recounts what an area of a heap keeps as running figures,
// by walking its blocks, so that tests can compare the two. Not for use by
// the library; the caller makes sure no other thread uses the heap meanwhile.
#pragma once

#include "lib/base/heap.h"

namespace ks::heap {

// Data plus header bytes of the free blocks of `area` (one area, not the
// chain behind it): what the area's `reclaimable` must equal.
KSSIZE_T RecountReclaimable(const tagHEAP* area);

}  // namespace ks::heap
