// Doubly linked list of untyped element pointers with a current position,
// living in a heap. The list never owns the elements it points to, and takes
// no lock: one thread uses a list at a time.
#pragma once

#include "lib/base/memory/heap.h"

namespace ks::list {

struct tagELEMENT {
    tagELEMENT* prev;
    tagELEMENT* next;
    void* element;  // the caller's pointer
};
using ELEMENT = tagELEMENT;
using PELEMENT = tagELEMENT*;

// Nodes kept in the list record itself: a short list is one block of its
// heap, not one more per element.
constexpr int kRecordNodes = 2;

struct tagLIST {
    KSHEAP heap;   // heap of the list record and its nodes
    int heaptype;  // 1: the caller's heap; 0: a heap of the list's own
    int count;     // number of nodes
    PELEMENT first;
    PELEMENT last;
    PELEMENT current;  // null: no current node
    // The node last found by its number, and that number, so that a walk by
    // numbers takes one step a node; null when no number is known.
    PELEMENT numbered;
    int numbered_at;
    unsigned record_nodes_used;  // bit i: record_nodes[i] is a node of the list
    tagELEMENT record_nodes[kRecordNodes];
};
using LIST = tagLIST;
using PLIST = tagLIST*;

// Area size of the heap a list creates for itself.
constexpr KSSIZE_T kOwnHeapSize = 1024;

}  // namespace ks::list

using KSLIST = ks::list::tagLIST*;

// Whether `List` (null: none) holds `pElement`; its current position stays.
inline bool ks_lsholds(KSLIST List, const void* pElement) {
    for (auto* node = List != nullptr ? List->first : nullptr; node != nullptr; node = node->next) {
        if (node->element == pElement) {
            return true;
        }
    }
    return false;
}

// Position codes of ks_lssetpos.
constexpr int KS_LS_CURRENT = 0;
constexpr int KS_LS_FIRST = 1;
constexpr int KS_LS_LAST = 2;
constexpr int KS_LS_NEXT = 3;
constexpr int KS_LS_PREVIOUS = 4;
constexpr int KS_LS_ELEMENT = 5;  // the node whose element equals pElement
constexpr int KS_LS_NUMBER = 6;   // the n-th node, pElement pointing to the int n
// Position codes of ks_lsinsert.
constexpr int KS_LS_HEAD = 7;
constexpr int KS_LS_TAIL = 8;
constexpr int KS_LS_BEFORE = 9;  // before the current node, which it replaces
constexpr int KS_LS_AFTER = 10;  // after the current node, which it replaces

// Creates a list in `Heap`, or in a heap of its own when `Heap` is null.
KSLIST ks_lscreate(KSHEAP Heap);
// Nonzero when destroyed, 0 for null. The elements are not freed.
int ks_lsdestroy(KSLIST List);
// Moves the current position as `Pos` says; the element now current, or null
// when there is none.
void* ks_lssetpos(KSLIST List, int Pos, void* pElement);
// -1 inserted, 0 failed (no memory, an unknown code, or 9/10 without a
// current node).
int ks_lsinsert(KSLIST List, int Pos, void* pElement);
// Unlinks the current node and makes its follower current; -1 deleted, 0
// when there is no current node.
int ks_lsdelete(KSLIST List);
int ks_lscount(KSLIST List);
// Appends every element of `SourceList` to `TargetList`; -1 done, 0 when an
// insertion failed.
int ks_lscopy(KSLIST TargetList, KSLIST SourceList);
