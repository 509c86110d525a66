// Balanced trees: creating, building from sorted elements, inserting, duplicates, deleting.
#include "lib/base/containers/tree.h"

#include <limits>

#include "lib/base/containers/tree_nodes.h"
#include "lib/base/containers/tree_shape.h"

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

// Where a new element goes, found by one descent from the root.
struct Descent {
    PNODE equal = nullptr;           // the node holding an equal element, if any
    PNODE parent = nullptr;          // else the node to hang the new one below
    int side = 0;                    // below 0: its less side
    PNODE out_of_balance = nullptr;  // highest node the new one unbalances
};

// Descends from the root to the place of `element`, comparing once per
// level. Every node passed counts the new node at once, since it ends up
// below them; when an equal element stops the descent, the caller takes
// those counts back (CountInAncestors from the equal node).
Descent Descend(KSTREE tree, void* element) {
    ks_trcompare* const compare = tree->pproc;
    void* const param = tree->param;
    Descent descent;
    for (PNODE node = tree->root; node != nullptr;) {
        ks::tree::shape::PrefetchChildren(node);
        const int side = compare(param, element, node->element);
        if (side == 0) {
            descent.equal = node;
            return descent;
        }
        PNODE child;
        if (side < 0) {
            ++node->lcount;
            child = node->less;
        } else {
            ++node->gcount;
            child = node->greater;
        }
        if (descent.out_of_balance == nullptr && ks::tree::shape::OutOfBalance(node)) {
            descent.out_of_balance = node;
        }
        descent.parent = node;
        descent.side = side;
        node = child;
    }
    return descent;
}

// Takes back the counts of a descent whose new node could not be made.
void Uncount(const Descent& descent) {
    PNODE parent = descent.parent;
    if (parent != nullptr) {
        --(descent.side < 0 ? parent->lcount : parent->gcount);
        ks::tree::shape::CountInAncestors(parent, false);
    }
}

// A node holding `element`: in a tree with duplicates inside a DUPNODE.
PNODE NewNode(KSTREE tree, void* element) {
    PNODE node = ks::tree::nodes::Take(tree);
    if (node == nullptr) {
        return nullptr;
    }
    node->element = element;
    if (tree->duplicates == 0) {
        return node;
    }
    PDUPNODE dup = ks::tree::nodes::TakeDup(tree);
    if (dup == nullptr) {
        ks::tree::nodes::GiveBack(tree, node);
        return nullptr;
    }
    dup->element = element;
    node->first = node->last = dup;
    return node;
}

// Hangs a new node for `element` where a descent without an equal element
// ended; 1, or 0 when memory is short.
int AttachNew(KSTREE tree, const Descent& descent, void* element) {
    PNODE node = NewNode(tree, element);
    if (node == nullptr) {
        Uncount(descent);
        return 0;
    }
    ks::tree::shape::Attach(tree, descent.parent, descent.side, node);
    if (descent.out_of_balance != nullptr) {
        ks::tree::shape::RebalanceUpwards(tree, descent.parent, descent.out_of_balance);
    }
    return 1;
}

int AppendDuplicate(KSTREE tree, PNODE node, void* element) {
    PDUPNODE dup = ks::tree::nodes::TakeDup(tree);
    if (dup == nullptr) {
        return 0;
    }
    dup->element = element;
    dup->previous = node->last;
    node->last->next = dup;
    node->last = dup;
    return 1;
}

// Unlinks `dup` from the duplicate chain of `node` and gives it back; the
// node then compares by its new first element (null once none is left).
void RemoveDuplicate(KSTREE tree, PNODE node, PDUPNODE dup) {
    (dup->previous != nullptr ? dup->previous->next : node->first) = dup->next;
    (dup->next != nullptr ? dup->next->previous : node->last) = dup->previous;
    node->element = node->first != nullptr ? node->first->element : nullptr;
    ks::tree::nodes::GiveBackDup(tree, dup);
}

// Chains the nodes of a build in order, taking a node for every element
// that differs from the one before it; false when an element sorts before
// its predecessor, a tree without duplicates meets an equal pair, or memory
// is short.
bool ChainElements(KSTREE tree, void* const* elements, std::size_t count, std::uint32_t& nodes) {
    PNODE last = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
        const int order = i == 0 ? 1 : tree->pproc(tree->param, elements[i], elements[i - 1]);
        if (order < 0 || (order == 0 && tree->duplicates == 0)) {
            return false;
        }
        if (order == 0) {
            if (AppendDuplicate(tree, last, elements[i]) == 0) {
                return false;
            }
            continue;
        }
        PNODE node = NewNode(tree, elements[i]);
        if (node == nullptr) {
            return false;
        }
        node->previous = last;
        (last != nullptr ? last->next : tree->first) = node;
        tree->last = last = node;
        ++nodes;
    }
    return true;
}

// Takes `node` out of the tree, restores the balance around the place it
// left and frees it.
void RemoveNode(KSTREE tree, PNODE node) {
    PNODE bottom = ks::tree::shape::Detach(tree, node);
    ks::tree::nodes::GiveBack(tree, node);
    ks::tree::shape::RebalanceUpwards(tree, bottom, nullptr);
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
        ks_hpdestroy(Tree->heap);
        return 1;
    }
    ks::tree::nodes::FreeAll(Tree);
    ks_hpfree(Tree);
    return 1;
}

int ks_trinsert(KSTREE Tree, void* pElement) {
    if (Tree == nullptr) {
        return 0;
    }
    const Descent descent = Descend(Tree, pElement);
    if (descent.equal != nullptr) {
        ks::tree::shape::CountInAncestors(descent.equal, false);
        return Tree->duplicates != 0 ? AppendDuplicate(Tree, descent.equal, pElement) : 0;
    }
    return AttachNew(Tree, descent, pElement);
}

int ks_trinsertnew(KSTREE Tree, void* pElement, void** pEqual) {
    void* ignored = nullptr;
    void*& equal = pEqual != nullptr ? *pEqual : ignored;
    equal = nullptr;
    if (Tree == nullptr) {
        return 0;
    }
    const Descent descent = Descend(Tree, pElement);
    if (descent.equal != nullptr) {
        ks::tree::shape::CountInAncestors(descent.equal, false);
        equal = descent.equal->element;
        return 0;
    }
    return AttachNew(Tree, descent, pElement);
}

int ks_trbuild(KSTREE Tree, void* const* pElements, std::size_t Count) {
    if (Tree == nullptr || Tree->root != nullptr ||
        Count > std::numeric_limits<std::uint32_t>::max() || (Count != 0 && pElements == nullptr)) {
        return 0;
    }
    std::uint32_t nodes = 0;
    if (!ChainElements(Tree, pElements, Count, nodes)) {
        // Back to empty: every node and DUPNODE taken goes on the spare chains.
        for (PNODE node = Tree->first; node != nullptr;) {
            PNODE next = node->next;
            for (PDUPNODE dup = Tree->duplicates != 0 ? node->first : nullptr; dup != nullptr;) {
                PDUPNODE after = dup->next;
                ks::tree::nodes::GiveBackDup(Tree, dup);
                dup = after;
            }
            ks::tree::nodes::GiveBack(Tree, node);
            node = next;
        }
        Tree->first = Tree->last = nullptr;
        return 0;
    }
    Tree->root = ks::tree::shape::BuildFromChain(Tree->first, nodes);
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
        pos->dupnode = dup->next;
        RemoveDuplicate(tree, node, dup);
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
