// The nodes of a tree, taken from blocks of its heap that hold several, so
// that a node costs neither a call into the heap nor a block header. In a
// tree without duplicates every node fills one cache line of its own: a
// descent touches one line per level. A removed node waits on the tree's
// spare chain for the next insertion; the blocks go back with the tree.
#pragma once

#include "lib/base/tree.h"

namespace ks::tree::nodes {

// A zeroed node; null when memory is short.
PNODE Take(KSTREE tree);
// Puts a node out of the tree on the spare chain.
void GiveBack(KSTREE tree, PNODE node);
// Frees every block of nodes (the duplicates are the caller's).
void FreeAll(KSTREE tree);

}  // namespace ks::tree::nodes
