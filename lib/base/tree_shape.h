// The shape of a balanced tree: subtree sizes, ranks, linking and detaching
// nodes and the weight balance. Used by the tree operations only.
//
// Every node is kept in balance: neither of its sides holds more than twice
// the nodes of the other, apart from a greater side of one node or a less
// side of two. A subtree whose top falls out of balance is rebuilt from the
// sorted chain into a perfectly balanced one, so a subtree of s nodes is
// rebuilt at most once per s/2 or so insertions or deletions below it.
#pragma once

#include <cstdint>

#include "lib/base/tree.h"

namespace ks::tree::shape {

// Number of nodes in the subtree of `node` (0 for null).
std::uint32_t Size(PNODE node);
// The node at `rank` (from 0) in the order of the subtree of `top`, or null
// beyond its last node.
PNODE NodeAtRank(PNODE top, std::uint64_t rank);

// True when one side of `node` holds more than about twice the nodes of the
// other: more than twice and more than one node (greater side) or two (less
// side).
inline bool OutOfBalance(PNODE node) {
    const std::uint64_t l = node->lcount;
    const std::uint64_t g = node->gcount;
    return (g > 1 && 2 * l < g) || (l > 2 && 2 * g < l);
}

// Counts one node more (or less) in every ancestor of `node`, on the side
// that leads down to it.
void CountInAncestors(PNODE node, bool added);

// Hangs the new node `node` below `parent` on the side `side` says (below 0:
// less) and links it into the sorted chain. The caller has counted it in the
// ancestors already.
void Attach(KSTREE tree, PNODE parent, int side, PNODE node);
// Takes `node` out of the shape and the sorted chain; a node with two
// children is replaced by its in-order neighbour on its heavier side. Returns
// the lowest remaining node whose subtree lost a node (null when none).
PNODE Detach(KSTREE tree, PNODE node);

// Rebuilds the subtree of `top` into a perfectly balanced one of the same
// nodes in the same order, in the same place. The sorted chain and the
// tree's first and last nodes stay.
void Rebuild(KSTREE tree, PNODE top);
// Rebuilds the highest subtree out of balance on the way from `bottom` up
// to the root, after the counts on that way changed by one node.
void RebalanceUpwards(KSTREE tree, PNODE bottom);

}  // namespace ks::tree::shape
