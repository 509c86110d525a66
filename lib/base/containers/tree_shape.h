// The shape of a balanced tree: subtree sizes, ranks, linking and detaching
// nodes and the weight balance. Used by the tree operations only.
//
// Every node is kept in balance: neither of its sides holds more than twice
// the nodes of the other, apart from a greater side of one node or a less
// side of two. A node that falls out of balance is mended by a rotation or
// two where they leave every node they move in balance; otherwise its
// subtree is rebuilt from the sorted chain into a perfectly balanced one,
// which then takes about s/2 insertions or deletions below it to fall out of
// balance again.
#pragma once

#include <cstdint>

#include "lib/base/containers/tree.h"

namespace ks::tree::shape {

// Number of nodes in the subtree of `node` (0 for null).
std::uint32_t Size(PNODE node);
// The node at `rank` (from 0) in the order of the subtree of `top`, or null
// beyond its last node.
PNODE NodeAtRank(PNODE top, std::uint64_t rank);

// True when a node with `l` nodes in its less and `g` in its greater
// subtree is out of balance: one side holds more than twice the nodes of the
// other and more than one node (greater side) or two (less side).
inline bool Unbalanced(std::uint64_t l, std::uint64_t g) {
    return (g > 1 && 2 * l < g) || (l > 2 && 2 * g < l);
}
inline bool OutOfBalance(PNODE node) {
    return Unbalanced(node->lcount, node->gcount);
}

// Asks the processor for both children of `node` while the comparison at
// `node` decides between them: a descent then waits for about one memory
// access per level instead of a memory access after every comparison.
inline void PrefetchChildren(PNODE node) {
    __builtin_prefetch(node->less);
    __builtin_prefetch(node->greater);
}

// Counts one node more (or less) in every ancestor of `node`, on the side
// that leads down to it.
void CountInAncestors(PNODE node, bool added);

// The nodes of the sorted chain from `first`, `count` of them, hung into a
// perfectly balanced tree; its root, without a parent.
PNODE BuildFromChain(PNODE first, std::uint32_t count);

// Hangs the new node `node` below `parent` on the side `side` says (below 0:
// less) and links it into the sorted chain. The caller has counted it in the
// ancestors already.
void Attach(KSTREE tree, PNODE parent, int side, PNODE node);
// Takes `node` out of the shape and the sorted chain; a node with two
// children is replaced by its in-order neighbour on its heavier side. Returns
// the lowest remaining node whose subtree lost a node (null when none).
PNODE Detach(KSTREE tree, PNODE node);

// Brings back into balance, from `bottom` up to `top` (null: the root),
// every node out of balance after the counts on that way changed by one
// node: by a rotation or two where they suffice, else by rebuilding. The
// sorted chain and the tree's first and last nodes stay.
void RebalanceUpwards(KSTREE tree, PNODE bottom, PNODE top);

}  // namespace ks::tree::shape
