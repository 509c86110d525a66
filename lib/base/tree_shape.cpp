#include "lib/base/tree_shape.h"

#include <initializer_list>

namespace ks::tree::shape {

namespace {

PNODE Leftmost(PNODE node) {
    while (node->less != nullptr) {
        node = node->less;
    }
    return node;
}

PNODE Rightmost(PNODE node) {
    while (node->greater != nullptr) {
        node = node->greater;
    }
    return node;
}

// The pointer that holds `node`: its parent's child link or the tree's root.
PNODE& LinkTo(KSTREE tree, PNODE node) {
    PNODE parent = node->parent;
    if (parent == nullptr) {
        return tree->root;
    }
    return parent->less == node ? parent->less : parent->greater;
}

// Counts one node more (or less) in every ancestor of `node`, on the side
// that leads down to it.
void CountInAncestors(PNODE node, bool added) {
    for (PNODE child = node, parent = node->parent; parent != nullptr;
         child = parent, parent = parent->parent) {
        std::uint32_t& count = parent->less == child ? parent->lcount : parent->gcount;
        count = added ? count + 1 : count - 1;
    }
}

// Puts `child` (may be null) where `node` hangs.
void Replace(KSTREE tree, PNODE node, PNODE child) {
    LinkTo(tree, node) = child;
    if (child != nullptr) {
        child->parent = node->parent;
    }
}

// Makes `middle`, a node inside the subtree of `top`, the top of that
// subtree. Every node on the way from middle's parent up to `top` is cut
// from the side that leads down to middle and re-hung, with its other
// subtree, below the smallest node of middle's subtree when it sorts before
// middle, or below the greatest when it sorts after; then the counts along
// the two outer spines of the new subtree are recomputed.
void Lift(KSTREE tree, PNODE top, PNODE middle) {
    PNODE& link = LinkTo(tree, top);
    PNODE above = top->parent;
    PNODE smallest = Leftmost(middle);
    PNODE greatest = Rightmost(middle);
    PNODE child = middle;
    PNODE node = middle->parent;
    while (true) {
        PNODE up = node->parent;
        if (node->less == child) {
            node->less = nullptr;
            node->lcount = 0;
            greatest->greater = node;
            node->parent = greatest;
            greatest = Rightmost(node);
        } else {
            node->greater = nullptr;
            node->gcount = 0;
            smallest->less = node;
            node->parent = smallest;
            smallest = Leftmost(node);
        }
        if (node == top) {
            break;
        }
        child = node;
        node = up;
    }
    middle->parent = above;
    link = middle;
    for (PNODE spine = smallest;; spine = spine->parent) {
        spine->lcount = Size(spine->less);
        if (spine == middle) {
            break;
        }
    }
    for (PNODE spine = greatest;; spine = spine->parent) {
        spine->gcount = Size(spine->greater);
        if (spine == middle) {
            break;
        }
    }
}

}  // namespace

std::uint32_t Size(PNODE node) {
    return node != nullptr ? node->lcount + node->gcount + 1 : 0;
}

PNODE NodeAtRank(PNODE top, std::uint64_t rank) {
    PNODE node = top;
    while (node != nullptr) {
        if (rank < node->lcount) {
            node = node->less;
        } else if (rank == node->lcount) {
            return node;
        } else {
            rank -= std::uint64_t{node->lcount} + 1;
            node = node->greater;
        }
    }
    return nullptr;
}

void Attach(KSTREE tree, PNODE parent, int side, PNODE node) {
    node->parent = parent;
    if (parent == nullptr) {
        tree->root = tree->first = tree->last = node;
        return;
    }
    if (side < 0) {
        parent->less = node;
        node->previous = parent->previous;
        node->next = parent;
    } else {
        parent->greater = node;
        node->previous = parent;
        node->next = parent->next;
    }
    (node->previous != nullptr ? node->previous->next : tree->first) = node;
    (node->next != nullptr ? node->next->previous : tree->last) = node;
    CountInAncestors(node, true);
}

PNODE Detach(KSTREE tree, PNODE node) {
    (node->previous != nullptr ? node->previous->next : tree->first) = node->next;
    (node->next != nullptr ? node->next->previous : tree->last) = node->previous;

    if (node->less == nullptr || node->greater == nullptr) {
        CountInAncestors(node, false);
        Replace(tree, node, node->less != nullptr ? node->less : node->greater);
        return node->parent;
    }
    // The heir is the in-order neighbour; it has at most one child, so it
    // leaves its own place as above and then takes over node's place.
    PNODE heir = node->lcount > node->gcount ? Rightmost(node->less) : Leftmost(node->greater);
    PNODE bottom = heir->parent == node ? heir : heir->parent;
    CountInAncestors(heir, false);
    Replace(tree, heir, heir->less != nullptr ? heir->less : heir->greater);
    heir->less = node->less;
    heir->greater = node->greater;
    heir->lcount = node->lcount;
    heir->gcount = node->gcount;
    for (PNODE child : {heir->less, heir->greater}) {
        if (child != nullptr) {
            child->parent = heir;
        }
    }
    Replace(tree, node, heir);
    return bottom;
}

void Rebalance(KSTREE tree, PNODE top) {
    while (top != nullptr) {
        const std::uint64_t l = top->lcount;
        const std::uint64_t g = top->gcount;
        PNODE middle = nullptr;
        // A side is too heavy when it holds more than twice the nodes of the
        // other and more than one node (greater side) or two (less side).
        if (g > 1 && 2 * l < g) {
            middle = NodeAtRank(top, l + (g - l) / 2);
        } else if (l > 2 && 2 * g < l) {
            middle = NodeAtRank(top, l - (l - g) / 2);
        } else {
            return;
        }
        Lift(tree, top, middle);
        Rebalance(tree, middle->greater);
        Rebalance(tree, middle->less);
        top = middle;
    }
}

void RebalanceUpwards(KSTREE tree, PNODE bottom) {
    for (PNODE node = bottom; node != nullptr;) {
        PNODE above = node->parent;  // restructuring keeps the subtree's place
        Rebalance(tree, node);
        node = above;
    }
}

}  // namespace ks::tree::shape
