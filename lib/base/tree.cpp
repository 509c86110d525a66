/*
 * Keeps element pointers sorted by a caller's compare callback, with one node for each distinct
 * key; every node is linked both into a binary tree and into a sorted chain. Insertion descends
 * from the root, while deletion starts from a position that already names a node and moves it on
 * to the following element. With duplicates allowed, equal elements hang on a chain below their
 * node.
 */
#include "lib/base/tree.h"

#include "lib/base/tree_shape.h"

using ks::tree::PDUPNODE;
using ks::tree::PNODE;
using ks::tree::PTREEPOS;

namespace {

template <typename T>
T* AllocZeroed(KSHEAP heap) {
    auto* record = static_cast<T*>(ks_hpalloc(heap, sizeof(T)));
    if (record != nullptr) {
        *record = T{};
    }
    return record;
}

// Elements on one chain compared equal when inserted, so the first stands for all of them; the
// chain must not be empty.
void* KeyOf(KSTREE tree, PNODE node) {
    return tree->duplicates != 0 ? node->first->element : node->element;
}

// A node holding `element`: in a tree with duplicates inside a DUPNODE.
PNODE NewNode(KSTREE tree, void* element) {
    PNODE node = AllocZeroed<ks::tree::NODE>(tree->heap);
    if (node == nullptr || tree->duplicates == 0) {
        if (node != nullptr) {
            node->element = element;
        }
        return node;
    }
    PDUPNODE dup = AllocZeroed<ks::tree::DUPNODE>(tree->heap);
    if (dup == nullptr) {
        ks_hpfree(node);
        return nullptr;
    }
    dup->element = element;
    node->first = node->last = dup;
    return node;
}

// Appends at the tail without walking the chain, so equal elements keep their insertion order. A
// failed allocation leaves the chain as it was.
int AppendDuplicate(KSTREE tree, PNODE node, void* element) {
    PDUPNODE dup = AllocZeroed<ks::tree::DUPNODE>(tree->heap);
    if (dup == nullptr) {
        return 0;
    }
    dup->element = element;
    dup->previous = node->last;
    node->last->next = dup;
    node->last = dup;
    return 1;
}

// Unlinks `dup` from the duplicate chain of `node` and frees it.
void RemoveDuplicate(PNODE node, PDUPNODE dup) {
    (dup->previous != nullptr ? dup->previous->next : node->first) = dup->next;
    (dup->next != nullptr ? dup->next->previous : node->last) = dup->previous;
    ks_hpfree(dup);
}

// Takes `node` out of the tree, restores the balance around the place it
// left and frees it.
void RemoveNode(KSTREE tree, PNODE node) {
    // Detach still reads the node's links, so the free comes after it. It returns a parent or an
    // heir, not the removed node, so the walk up can start there after the free.
    PNODE bottom = ks::tree::shape::Detach(tree, node);
    ks_hpfree(node);
    ks::tree::shape::RebalanceUpwards(tree, bottom);
}

}  // namespace

KSTREE ks_trcreate(KSHEAP Heap, int Flags, void* Param, ks_trcompare* pProc) {
    KSHEAP heap = Heap != nullptr ? Heap : ks_hpcreate(ks::tree::kOwnHeapSize);
    if (heap == nullptr) {
        return nullptr;
    }
    KSTREE tree = AllocZeroed<ks::tree::TREE>(heap);
    if (tree == nullptr) {
        if (Heap == nullptr) {
            ks_hpdestroy(heap);
        }
        return nullptr;
    }
    tree->heap = heap;
    tree->private_ = Heap == nullptr ? 1 : 0;
    tree->duplicates = Flags & ks::tree::kAllowDuplicates;
    tree->param = Param;
    tree->pproc = pProc;
    return tree;
}

int ks_trdestroy(KSTREE Tree) {
    if (Tree == nullptr) {
        return 0;
    }
    if (Tree->private_ != 0) {
        // The tree record and its nodes all live in this heap, so no walk is needed and Tree is
        // gone after the call.
        ks_hpdestroy(Tree->heap);
        return 1;
    }
    for (PNODE node = Tree->last; node != nullptr;) {
        PNODE previous = node->previous;
        for (PDUPNODE dup = node->last; dup != nullptr;) {
            PDUPNODE before = dup->previous;
            ks_hpfree(dup);
            dup = before;
        }
        ks_hpfree(node);
        node = previous;
    }
    ks_hpfree(Tree);
    return 1;
}

int ks_trinsert(KSTREE Tree, void* pElement) {
    if (Tree == nullptr) {
        return 0;
    }
    PNODE parent = nullptr;
    // After the descent this still holds the last comparison, the one made against parent; it
    // stays 0 only when the tree was empty.
    int side = 0;
    for (PNODE node = Tree->root; node != nullptr;) {
        side = Tree->pproc(Tree->param, pElement, KeyOf(Tree, node));
        // A unique tree refuses an equal key with 0, the same result as a failed allocation.
        if (side == 0) {
            return Tree->duplicates != 0 ? AppendDuplicate(Tree, node, pElement) : 0;
        }
        parent = node;
        node = side < 0 ? node->less : node->greater;
    }
    PNODE node = NewNode(Tree, pElement);
    if (node == nullptr) {
        return 0;
    }
    ks::tree::shape::Attach(Tree, parent, side, node);
    ks::tree::shape::RebalanceUpwards(Tree, parent);
    return 1;
}

int ks_trdelete(KSHANDLE Handle) {
    auto* pos = static_cast<PTREEPOS>(Handle);
    if (pos == nullptr || pos->node == nullptr) {
        return 0;
    }
    KSTREE tree = pos->tree;
    PNODE node = pos->node;
    PNODE next = node->next;
    if (tree->duplicates != 0) {
        PDUPNODE dup = pos->dupnode;
        if (dup == nullptr) {
            return 0;
        }
        // The successor is read before its predecessor is freed. Deleting the second of three
        // duplicates leaves the position on the third; deleting the third moves it to the next
        // node.
        pos->dupnode = dup->next;
        RemoveDuplicate(node, dup);
        if (pos->dupnode != nullptr) {
            return 1;
        }
        if (node->first != nullptr) {
            pos->node = next;
            pos->dupnode = next != nullptr ? next->first : nullptr;
            return 1;
        }
    }
    // A node never stays in the tree without its element: searches and
    // insertions compare against every node on their way.
    RemoveNode(tree, node);
    pos->node = next;
    pos->dupnode = next != nullptr && tree->duplicates != 0 ? next->first : nullptr;
    return 1;
}
