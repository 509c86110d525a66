// Balanced trees: an ordered container of untyped element pointers with a
// comparison supplied by the caller. Nodes carry the sizes of their two
// subtrees, which keep the tree weight-balanced and give ranks, and are also
// chained in sorted order, so walking in order never climbs the tree.
//
// A tree may accept equal elements ("duplicates"): they then hang in
// insertion order on one node, every element in a DUPNODE of its own.
// Cursors walk in order, search by key, and can also follow the tree's
// shape (root, less child, greater child). A tree and its cursors live in one
// heap, take no lock, and are used by one thread at a time. Nodes and
// DUPNODEs are taken from blocks of the heap that hold several
// (tree_nodes.h); a removed one's place serves the next insertion, and the
// blocks go back to the heap with the tree.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/base/containers/handle.h"
#include "lib/base/memory/heap.h"

// The caller's comparison: below 0 when `pElement` (being inserted or
// searched) sorts before `pNodeElement`, 0 when equal, above 0 after.
using ks_trcompare = int(void* Param, void* pElement, void* pNodeElement);

namespace ks::tree {

struct tagDUPNODE {
    void* element;
    tagDUPNODE* previous;
    tagDUPNODE* next;
};
using DUPNODE = tagDUPNODE;
using PDUPNODE = tagDUPNODE*;

struct tagNODE {
    // The element the node compares by: in a tree with duplicates that of
    // its first DUPNODE, so that a descent reads no DUPNODE.
    void* element;
    std::uint32_t lcount;  // nodes in the less subtree
    std::uint32_t gcount;  // nodes in the greater subtree
    tagNODE* less;
    tagNODE* greater;
    tagNODE* previous;  // neighbours in sorted order
    tagNODE* next;
    tagNODE* parent;
    // Trees with duplicates only: the nodes of trees without them end here.
    PDUPNODE first;  // the equal elements in insertion order; never empty
    PDUPNODE last;   // while the node is in a tree
};
using NODE = tagNODE;
using PNODE = tagNODE*;
// Bytes of a node of a tree without duplicates.
inline constexpr std::size_t kUniqueNodeSize = offsetof(tagNODE, first);

struct tagNODECHUNK;  // a block of the heap holding nodes (tree_nodes.h)

// Places of one size (nodes, or the DUPNODEs of equal elements), taken from
// blocks of the tree's heap.
struct tagNODEPOOL {
    tagNODECHUNK* chunks;       // the blocks the places lie in
    void* spare;                // places not in use, chained by their first word
    std::uint32_t chunk_bytes;  // size of the next block
};

struct tagTREE {
    KSHEAP heap;     // heap of the tree, its nodes and its cursors
    int private_;    // 1: the tree created its heap; 0: the caller's heap
    int duplicates;  // 1: equal elements are accepted
    void* param;     // passed first to every comparison
    PNODE root;
    PNODE first;  // smallest node
    PNODE last;   // greatest node
    ks_trcompare* pproc;
    tagNODEPOOL nodes;
    tagNODEPOOL dups;  // trees with duplicates
};
using TREE = tagTREE;
using PTREE = tagTREE*;

// A cursor. The caller may copy one to save a position and hand the copy to
// KS_TR_RESTORE later; the copy stays valid while the node it names exists.
struct tagTREEPOS {
    PTREE tree;
    PNODE node;        // null: the cursor has no position
    PDUPNODE dupnode;  // current duplicate (trees with duplicates)
};
using TREEPOS = tagTREEPOS;
using PTREEPOS = tagTREEPOS*;

// Area size of the heap a tree creates for itself.
constexpr KSSIZE_T kOwnHeapSize = 16120;
// Flag of ks_trcreate: equal elements are accepted.
constexpr int kAllowDuplicates = 0x01;

// Places the cursor `pos` on the first node whose element the probe sorts
// before or equals (`strict`: before), by `order(element)` as SearchNode
// has it, at its first equal element, and returns that; null without a
// position where there is none. One descent without the cursor's moves.
// With `equal`, whether the probe equals the element returned.
template <typename Order>
void* SearchLowerBound(PTREEPOS pos, Order&& order, bool strict, bool* equal = nullptr) {
    const bool duplicates = pos->tree->duplicates != 0;
    PNODE best = nullptr;
    bool best_equal = false;
    for (PNODE node = pos->tree->root; node != nullptr;) {
        __builtin_prefetch(node->less);
        __builtin_prefetch(node->greater);
        const int found = order(node->element);
        if (strict ? found < 0 : found <= 0) {
            best = node;
            best_equal = found == 0;
            node = node->less;
        } else {
            node = node->greater;
        }
    }
    if (equal != nullptr) {
        *equal = best_equal;
    }
    pos->node = best;
    pos->dupnode = best != nullptr && duplicates ? best->first : nullptr;
    if (best == nullptr) {
        return nullptr;
    }
    return pos->dupnode != nullptr ? pos->dupnode->element : best->element;
}

}  // namespace ks::tree

using KSTREE = ks::tree::tagTREE*;

// Position codes of ks_trsetpos. In a tree with duplicates a move to a node
// lands on its first duplicate unless the code says otherwise.
constexpr int KS_TR_CURRENT = 0;        // stay
constexpr int KS_TR_FIRST = 1;          // smallest element
constexpr int KS_TR_LAST = 2;           // greatest element (the last duplicate)
constexpr int KS_TR_NEXT = 3;           // next element in order
constexpr int KS_TR_PREVIOUS = 4;       // previous element in order
constexpr int KS_TR_ELEMENT = 5;        // search pElement as key; with duplicates
                                        // the duplicate that is pElement itself
constexpr int KS_TR_NUMBER = 6;         // the n-th element from 0, pElement -> int n
constexpr int KS_TR_ROOT = 7;           // root node
constexpr int KS_TR_LESS = 8;           // less child, its last duplicate
constexpr int KS_TR_GREATER = 9;        // greater child
constexpr int KS_TR_RESTORE = 10;       // copy of the TREEPOS pElement points to
constexpr int KS_TR_SEARCH_FIRST = 11;  // search pElement, first equal element
constexpr int KS_TR_SEARCH_LAST = 12;   // search pElement, last equal element
constexpr int KS_TR_LESS_FIRST = 13;    // less child, its first duplicate

// A tree in `Heap` (or in a heap of its own when null); bit 0 of `Flags`
// accepts duplicates. Null when memory is short.
KSTREE ks_trcreate(KSHEAP Heap, int Flags, void* Param, ks_trcompare* pProc);
// Frees the tree and its nodes (not the elements); 1, or 0 for null. Cursors
// in the caller's heap must be closed first.
int ks_trdestroy(KSTREE Tree);
// 1 inserted; 0 when memory is short or an equal element is refused by a
// tree without duplicates.
int ks_trinsert(KSTREE Tree, void* pElement);
// Inserts `pElement` unless an equal element is there, by the one descent
// that finds its place (also in a tree with duplicates). 1 inserted; 0 when
// an equal element is there (its first one in *pEqual) or memory is short
// (*pEqual null).
int ks_trinsertnew(KSTREE Tree, void* pElement, void** pEqual);
// Fills an empty tree at once with `Count` elements already in its order;
// equal neighbours become duplicates in the order given, as if inserted one
// by one in that order. 1 built; 0 when the tree is not empty, an element
// sorts before its predecessor, a tree without duplicates meets an equal
// pair, or memory is short: the tree then stays empty.
int ks_trbuild(KSTREE Tree, void* const* pElements, std::size_t Count);
// The element equal to `pElement` (with duplicates the first of them), or
// null; needs no cursor and allocates nothing.
void* ks_trfind(KSTREE Tree, void* pElement);
// A new cursor without a position, allocated in the tree's heap; or null.
KSHANDLE ks_tropen(KSTREE Tree);
int ks_trclose(KSHANDLE Handle);
// Moves the cursor as `Pos` says and returns the element at the new
// position. A move that finds nothing (a search without match, a missing
// child, an empty tree, stepping past either end) leaves the cursor without
// a position and returns null; next, previous and the child moves return
// null without moving when the cursor has none. Unknown codes return null
// and change nothing.
void* ks_trsetpos(KSHANDLE Handle, int Pos, void* pElement);
// Removes the element at the cursor from the tree and moves the cursor to
// the next element in order (no position after the last). 1 removed, 0 when
// the cursor has no element.
int ks_trdelete(KSHANDLE Handle);

namespace ks::tree {

// The node whose element the probe equals, by `order(element)` (below 0
// when the probe sorts before `element`, as the tree's comparison); null
// when none does. The search of the cursor moves, for callers whose
// comparison the compiler can see through.
template <typename Order>
PNODE SearchNode(const tagTREE& tree, Order&& order) {
    PNODE node = tree.root;
    while (node != nullptr) {
        // The next level's node is read while this one compares.
        __builtin_prefetch(node->less);
        __builtin_prefetch(node->greater);
        const int found = order(node->element);
        if (found == 0) {
            return node;
        }
        node = found < 0 ? node->less : node->greater;
    }
    return nullptr;
}

// Places the cursor `pos` as KS_TR_SEARCH_FIRST does on the node `order`
// finds (SearchNode) and returns its element; null without a position
// when none is found.
template <typename Order>
void* SearchFirst(PTREEPOS pos, Order&& order) {
    const PNODE node = SearchNode(*pos->tree, order);
    pos->node = node;
    pos->dupnode = node != nullptr && pos->tree->duplicates != 0 ? node->first : nullptr;
    if (node == nullptr) {
        return nullptr;
    }
    return pos->dupnode != nullptr ? pos->dupnode->element : node->element;
}

}  // namespace ks::tree
