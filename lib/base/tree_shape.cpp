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

// Puts `child` (may be null) where `node` hangs.
void Replace(KSTREE tree, PNODE node, PNODE child) {
    LinkTo(tree, node) = child;
    if (child != nullptr) {
        child->parent = node->parent;
    }
}

// Takes `count` nodes from the sorted chain, starting at `cursor` (which
// moves past them), and hangs them into a perfectly balanced subtree; its
// top, whose parent the caller sets. The less side gets the odd node.
PNODE Build(PNODE& cursor, std::uint32_t count) {
    if (count == 0) {
        return nullptr;
    }
    const std::uint32_t less_count = count / 2;
    const std::uint32_t greater_count = count - 1 - less_count;
    PNODE less = Build(cursor, less_count);
    PNODE top = cursor;
    cursor = cursor->next;
    PNODE greater = Build(cursor, greater_count);
    top->less = less;
    top->greater = greater;
    top->lcount = less_count;
    top->gcount = greater_count;
    for (PNODE child : {less, greater}) {
        if (child != nullptr) {
            child->parent = top;
        }
    }
    return top;
}

}  // namespace

void CountInAncestors(PNODE node, bool added) {
    for (PNODE child = node, parent = node->parent; parent != nullptr;
         child = parent, parent = parent->parent) {
        std::uint32_t& count = parent->less == child ? parent->lcount : parent->gcount;
        count = added ? count + 1 : count - 1;
    }
}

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

void Rebuild(KSTREE tree, PNODE top) {
    PNODE& link = LinkTo(tree, top);
    PNODE above = top->parent;
    PNODE cursor = Leftmost(top);
    PNODE rebuilt = Build(cursor, Size(top));
    rebuilt->parent = above;
    link = rebuilt;
}

void RebalanceUpwards(KSTREE tree, PNODE bottom) {
    PNODE highest = nullptr;
    for (PNODE node = bottom; node != nullptr; node = node->parent) {
        if (OutOfBalance(node)) {
            highest = node;
        }
    }
    if (highest != nullptr) {
        Rebuild(tree, highest);
    }
}

}  // namespace ks::tree::shape
