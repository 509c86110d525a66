// The nodes and DUPNODEs of a tree, taken from blocks of its heap that hold
// several, so that neither costs a call into the heap nor a block header. In
// a tree without duplicates every node fills one cache line of its own: a
// descent touches one line per level. A removed one waits on its pool's
// spare chain for the next insertion; the blocks go back with the tree, at
// once, without a walk over its elements.
#pragma once

#include "lib/base/containers/tree.h"

namespace ks::tree::nodes {

// A zeroed node; null when memory is short.
PNODE Take(KSTREE tree);
// Puts a node out of the tree on the spare chain.
void GiveBack(KSTREE tree, PNODE node);
// A zeroed DUPNODE; null when memory is short.
PDUPNODE TakeDup(KSTREE tree);
void GiveBackDup(KSTREE tree, PDUPNODE dup);
// Frees every block of nodes and DUPNODEs.
void FreeAll(KSTREE tree);

}  // namespace ks::tree::nodes
