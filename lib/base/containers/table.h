// Index table: pointers numbered from 1, kept in areas of `count` entries
// that are created zero-filled when a store reaches them, so an entry never
// written reads as null. Lives in a heap, never owns the elements, and takes
// no lock: one thread uses a table at a time.
#pragma once

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"

namespace ks::table {

struct tagTAB {
    KSHEAP heap;   // heap of the table, its list and its areas
    int heaptype;  // 1: the caller's heap; 0: a heap of the table's own
    int count;     // entries per area
    KSLIST areas;  // the areas in order, each an array of `count` pointers
    void** first;  // the first area, null until a store creates it
    // The same areas by number, so that any entry is found in one step.
    void*** directory;
    int made;      // areas made, entered in the directory
    int capacity;  // places of the directory
};
using TAB = tagTAB;
using PTAB = tagTAB*;

}  // namespace ks::table

using KSTABLE = ks::table::tagTAB*;

// A table of `Count` entries per area in `Heap` (or in a heap of its own when
// null); null when `Count` is below 1 or memory is short.
KSTABLE ks_tbcreate(KSHEAP Heap, int Count);
// Nonzero when destroyed, 0 for null.
int ks_tbdestroy(KSTABLE Table);
// Stores the element at `Pos` (from 1), creating the areas up to it; -1
// stored, 0 failed.
int ks_tbput(KSTABLE Table, int Pos, void* pElement);
// The element at `Pos`, or null for an entry never written, a position
// beyond the areas created so far, or a position below 1. Never allocates.
void* ks_tbget(KSTABLE Table, int Pos);
