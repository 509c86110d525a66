// The shape of a balanced tree: subtree sizes, ranks, detaching nodes and
// the weight-balancing restructure. Used by the tree operations only.
#pragma once

#include <cstdint>

#include "lib/base/tree.h"

namespace ks::tree::shape {

// Number of nodes in the subtree of `node` (0 for null).
std::uint32_t Size(PNODE node);
// The node at `rank` (from 0) in the order of the subtree of `top`, or null
// beyond its last node.
PNODE NodeAtRank(PNODE top, std::uint64_t rank);

// Hangs the new node `node` below `parent` on the side `side` says (below 0:
// less), links it into the sorted chain and counts it in every ancestor.
void Attach(KSTREE tree, PNODE parent, int side, PNODE node);
// Takes `node` out of the shape and the sorted chain; a node with two
// children is replaced by its in-order neighbour on its heavier side. Returns
// the lowest remaining node whose subtree lost a node (null when none).
PNODE Detach(KSTREE tree, PNODE node);

// Restructures the subtree of `top` when one side of its top holds more than
// about twice the nodes of the other: a node near the middle of the
// subtree's order becomes its top, and its two new subtrees are treated the
// same way. The sorted chain and the tree's first and last nodes stay.
void Rebalance(KSTREE tree, PNODE top);

// Restructures, from `bottom` up to the root, every subtree on the way
// whose top is out of balance. Checking the whole path (rather than one
// subtree and the root) keeps the height logarithmic for keys that arrive
// in order, the usual case for work files and catalog loads.
void RebalanceUpwards(KSTREE tree, PNODE bottom);

}  // namespace ks::tree::shape
