// Tree cursors: moves in order, searches, ranks and moves along the shape.
#include "lib/base/containers/tree.h"
#include "lib/base/containers/tree_shape.h"

using ks::tree::PDUPNODE;
using ks::tree::PNODE;
using ks::tree::PTREEPOS;

namespace {

// Moves a cursor over a tree's elements and returns the element it lands on. A position is a node
// plus, in a tree with duplicates, one entry of that node's duplicate chain; a null node means no
// position. ks_trsetpos picks the move by code, the helpers above it write the new position into
// the cursor, and ElementAt turns that into the return value. A move that finds nothing leaves the
// cursor without a position, so relative moves then return null until an absolute one succeeds.
enum class Dup { first, last };

// Puts the cursor on `node` (null: no position), on its first or last
// duplicate in a tree with duplicates.
void Place(PTREEPOS pos, PNODE node, Dup which) {
    pos->node = node;
    // Cleared first, so dupnode stays null in a tree without duplicates, which Step and
    // PlaceOnElement rely on.
    pos->dupnode = nullptr;
    if (node != nullptr && pos->tree->duplicates != 0) {
        pos->dupnode = which == Dup::first ? node->first : node->last;
    }
}

void* ElementAt(PTREEPOS pos) {
    if (pos->node == nullptr) {
        return nullptr;
    }
    if (pos->tree->duplicates == 0) {
        return pos->node->element;
    }
    return pos->dupnode != nullptr ? pos->dupnode->element : nullptr;
}

// The node whose element compares equal to `key`, or null.
PNODE Search(KSTREE tree, void* key) {
    // The key is passed to the tree's comparison before the stored element, so an order that is
    // not symmetric must expect it there.
    return ks::tree::SearchNode(
        *tree, [tree, key](void* element) { return tree->pproc(tree->param, key, element); });
}

// Code 5: the node equal to `key`, and with duplicates the duplicate that is
// `key` itself.
void PlaceOnElement(PTREEPOS pos, void* key) {
    Place(pos, Search(pos->tree, key), Dup::first);
    // Null here means nothing was found or the tree has no duplicates; in the latter case
    // comparing equal is enough.
    if (pos->dupnode == nullptr) {
        return;
    }
    // Duplicates all compare equal, so only the pointer tells them apart.
    while (pos->dupnode != nullptr && pos->dupnode->element != key) {
        pos->dupnode = pos->dupnode->next;
    }
    if (pos->dupnode == nullptr) {
        pos->node = nullptr;
    }
}

// Code 6: the element of rank `n` (from 0), duplicates counted one by one.
void PlaceOnRank(PTREEPOS pos, const int* n) {
    // Clearing first makes a null, negative or too large rank end without a position.
    Place(pos, nullptr, Dup::first);
    if (n == nullptr || *n < 0) {
        return;
    }
    KSTREE tree = pos->tree;
    if (tree->duplicates == 0) {
        // Subtree counts lead straight down to the rank here; they count nodes, not duplicates, so
        // the other case has to walk the chain.
        Place(pos, ks::tree::shape::NodeAtRank(tree->root, static_cast<unsigned>(*n)), Dup::first);
        return;
    }
    int left = *n;
    for (PNODE node = tree->first; node != nullptr; node = node->next) {
        for (PDUPNODE dup = node->first; dup != nullptr; dup = dup->next) {
            // With 2 duplicates in the first node and 3 in the second, rank 3 passes both of the
            // first and one of the second, then stops at the second node's second duplicate.
            if (left-- == 0) {
                pos->node = node;
                pos->dupnode = dup;
                return;
            }
        }
    }
}

// Codes that move from the current node; without one they return null and
// leave the cursor as it is.
bool MovesFromCurrent(int code) {
    return code == KS_TR_NEXT || code == KS_TR_PREVIOUS || code == KS_TR_LESS ||
           code == KS_TR_GREATER || code == KS_TR_LESS_FIRST;
}

// Needs a current node. Going back enters a node at its last duplicate, so backward order exactly
// mirrors forward order.
void Step(PTREEPOS pos, bool forward) {
    PDUPNODE dup = pos->dupnode;
    PDUPNODE neighbour = dup == nullptr ? nullptr : forward ? dup->next : dup->previous;
    if (neighbour != nullptr) {
        pos->dupnode = neighbour;
    } else if (forward) {
        Place(pos, pos->node->next, Dup::first);
    } else {
        Place(pos, pos->node->previous, Dup::last);
    }
}

}  // namespace

KSHANDLE ks_tropen(KSTREE Tree) {
    if (Tree == nullptr) {
        return nullptr;
    }
    auto* pos = static_cast<PTREEPOS>(ks_hpalloc(Tree->heap, sizeof(ks::tree::TREEPOS)));
    if (pos != nullptr) {
        *pos = {Tree, nullptr, nullptr};
    }
    return pos;
}

int ks_trclose(KSHANDLE Handle) {
    if (Handle != nullptr) {
        ks_hpfree(Handle);
    }
    return 1;
}

void* ks_trfind(KSTREE Tree, void* pElement) {
    if (Tree == nullptr) {
        return nullptr;
    }
    PNODE node = Search(Tree, pElement);
    if (node == nullptr) {
        return nullptr;
    }
    return node->element;
}

void* ks_trsetpos(KSHANDLE Handle, int Pos, void* pElement) {
    auto* pos = static_cast<PTREEPOS>(Handle);
    if (pos == nullptr) {
        return nullptr;
    }
    KSTREE tree = pos->tree;
    PNODE node = pos->node;
    // Step and the child moves below dereference the node, so they must not be reached without
    // one.
    if (node == nullptr && MovesFromCurrent(Pos)) {
        return nullptr;
    }
    switch (Pos) {
        case KS_TR_CURRENT:
            break;
        case KS_TR_FIRST:
            Place(pos, tree->first, Dup::first);
            break;
        case KS_TR_LAST:
            Place(pos, tree->last, Dup::last);
            break;
        case KS_TR_NEXT:
        case KS_TR_PREVIOUS:
            Step(pos, Pos == KS_TR_NEXT);
            break;
        case KS_TR_ELEMENT:
            PlaceOnElement(pos, pElement);
            break;
        case KS_TR_NUMBER:
            PlaceOnRank(pos, static_cast<const int*>(pElement));
            break;
        case KS_TR_ROOT:
            Place(pos, tree->root, Dup::first);
            break;
        case KS_TR_LESS:
        case KS_TR_GREATER:
        case KS_TR_LESS_FIRST:
            // Follows a child link of the shape, not the sorted order, so a leaf leads to no
            // position.
            Place(pos, Pos == KS_TR_GREATER ? node->greater : node->less,
                  Pos == KS_TR_LESS ? Dup::last : Dup::first);
            break;
        case KS_TR_RESTORE:
            // Here pElement is read as another cursor position and copied whole, its tree
            // included; null clears the position.
            if (pElement != nullptr) {
                *pos = *static_cast<PTREEPOS>(pElement);
            } else {
                Place(pos, nullptr, Dup::first);
            }
            break;
        case KS_TR_SEARCH_FIRST:
        case KS_TR_SEARCH_LAST:
            Place(pos, Search(tree, pElement), Pos == KS_TR_SEARCH_FIRST ? Dup::first : Dup::last);
            break;
        default:
            return nullptr;
    }
    return ElementAt(pos);
}
