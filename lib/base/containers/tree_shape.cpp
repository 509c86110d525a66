// A tree's shape: subtree sizes, ranks, attaching and detaching, rotations and rebuilds.
#include "lib/base/containers/tree_shape.h"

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

// Makes `node` the parent of its children.
void AdoptChildren(PNODE node) {
    for (PNODE child : {node->less, node->greater}) {
        if (child != nullptr) {
            child->parent = node;
        }
    }
}

// Takes `count` nodes from the sorted chain, starting at `cursor` (which
// moves past them), and hangs them into a perfectly balanced subtree; its
// top, whose parent the caller sets. When the nodes beside the top are odd
// in number, the less side gets the one more.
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
    AdoptChildren(top);
    return top;
}

}  // namespace

PNODE BuildFromChain(PNODE first, std::uint32_t count) {
    PNODE cursor = first;
    PNODE root = Build(cursor, count);
    if (root != nullptr) {
        root->parent = nullptr;
    }
    return root;
}

namespace {

// Rebuilds the subtree of `top` into a perfectly balanced one of the same
// nodes in the same order, in the same place.
void Rebuild(KSTREE tree, PNODE top) {
    PNODE& link = LinkTo(tree, top);
    PNODE above = top->parent;
    PNODE cursor = Leftmost(top);
    PNODE rebuilt = Build(cursor, Size(top));
    rebuilt->parent = above;
    link = rebuilt;
}

// A side of a node: its child and its count.
struct Side {
    PNODE NODE::*child;
    std::uint32_t NODE::*count;
};
constexpr Side kLessSide{&NODE::less, &NODE::lcount};
constexpr Side kGreaterSide{&NODE::greater, &NODE::gcount};

// Lifts the child of `node` on side `up` into node's place; node goes down
// to the child's side `down`, taking over the child's subtree there.
void Rotate(KSTREE tree, PNODE node, Side up, Side down) {
    PNODE& link = LinkTo(tree, node);
    PNODE child = node->*up.child;
    PNODE inner = child->*down.child;
    node->*up.child = inner;
    node->*up.count = child->*down.count;
    if (inner != nullptr) {
        inner->parent = node;
    }
    child->*down.child = node;
    child->*down.count = Size(node);
    child->parent = node->parent;
    node->parent = child;
    link = child;
}

// Brings `node`, out of balance while everything below it is in balance,
// back into balance: by one rotation, or two, when every node they move
// ends up in balance, else by rebuilding its subtree.
void Restore(KSTREE tree, PNODE node) {
    const bool greater_heavy = node->gcount > node->lcount;
    const Side heavy = greater_heavy ? kGreaterSide : kLessSide;
    const Side light = greater_heavy ? kLessSide : kGreaterSide;
    // Whether a node with these counts on the light and the heavy side
    // would be out of balance.
    auto fails = [greater_heavy](std::uint64_t on_light, std::uint64_t on_heavy) {
        return greater_heavy ? Unbalanced(on_light, on_heavy) : Unbalanced(on_heavy, on_light);
    };
    const std::uint64_t node_light = node->*light.count;
    PNODE child = node->*heavy.child;
    const std::uint64_t child_light = child->*light.count;
    const std::uint64_t child_heavy = child->*heavy.count;
    if (!fails(node_light, child_light) && !fails(node_light + child_light + 1, child_heavy)) {
        Rotate(tree, node, heavy, light);
        return;
    }
    PNODE inner = child->*light.child;
    if (inner != nullptr) {
        const std::uint64_t inner_light = inner->*light.count;
        const std::uint64_t inner_heavy = inner->*heavy.count;
        if (!fails(node_light, inner_light) && !fails(inner_heavy, child_heavy) &&
            !fails(node_light + inner_light + 1, inner_heavy + child_heavy + 1)) {
            Rotate(tree, child, light, heavy);
            Rotate(tree, node, heavy, light);
            return;
        }
    }
    Rebuild(tree, node);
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
    AdoptChildren(heir);
    Replace(tree, node, heir);
    return bottom;
}

void RebalanceUpwards(KSTREE tree, PNODE bottom, PNODE top) {
    for (PNODE node = bottom; node != nullptr;) {
        PNODE above = node->parent;  // restoring keeps the subtree's place
        const bool last = node == top;
        if (OutOfBalance(node)) {
            Restore(tree, node);
        }
        if (last) {
            return;
        }
        node = above;
    }
}

}  // namespace ks::tree::shape
