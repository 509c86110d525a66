// unity: alone
// The list's operations: create, destroy, position, insert, delete, count and copy.
#include "lib/base/containers/list.h"

using ks::list::PELEMENT;

KSLIST ks_lscreate(KSHEAP Heap) {
    KSHEAP heap = Heap != nullptr ? Heap : ks_hpcreate(ks::list::kOwnHeapSize);
    if (heap == nullptr) {
        return nullptr;
    }
    auto* list = static_cast<KSLIST>(ks_hpalloc(heap, sizeof(ks::list::tagLIST)));
    if (list == nullptr) {
        // Only a heap created here may be destroyed; the caller's stays.
        if (Heap == nullptr) {
            ks_hpdestroy(heap);
        }
        return nullptr;
    }
    *list = ks::list::tagLIST{};
    list->heap = heap;
    list->heaptype = Heap != nullptr ? 1 : 0;
    return list;
}

namespace {

// A node for a new element: one of the list record's own while one is free.
PELEMENT TakeNode(KSLIST list) {
    // The first two elements set bits 0 and 1 (mask 3); the third finds no free bit and takes a
    // block from the heap.
    for (int i = 0; i < ks::list::kRecordNodes; ++i) {
        const unsigned bit = 1u << i;
        if ((list->record_nodes_used & bit) == 0) {
            list->record_nodes_used |= bit;
            return &list->record_nodes[i];
        }
    }
    return static_cast<PELEMENT>(ks_hpalloc(list->heap, sizeof(ks::list::tagELEMENT)));
}

// The address tells the two kinds apart. A node inside the list record is no heap block of its own
// and must not reach ks_hpfree.
void GiveBackNode(KSLIST list, PELEMENT node) {
    for (int i = 0; i < ks::list::kRecordNodes; ++i) {
        if (node == &list->record_nodes[i]) {
            list->record_nodes_used &= ~(1u << i);
            return;
        }
    }
    ks_hpfree(node);
}

}  // namespace

int ks_lsdestroy(KSLIST List) {
    if (List == nullptr) {
        return 0;
    }
    // The record and its nodes all lie in the list's own heap, so destroying that heap ends them
    // together.
    if (List->heaptype == 0) {
        return ks_hpdestroy(List->heap);
    }
    for (PELEMENT node = List->first; node != nullptr;) {
        // Read first, because the node may be freed by the next call.
        PELEMENT next = node->next;
        GiveBackNode(List, node);
        node = next;
    }
    // Last, since the record holds the nodes that were not allocated singly.
    ks_hpfree(List);
    return -1;
}

namespace {

PELEMENT FindElement(KSLIST list, const void* element) {
    PELEMENT node = list->first;
    while (node != nullptr && node->element != element) {
        node = node->next;
    }
    return node;
}

// Numbers start at 1. The walk begins at the remembered node unless that lies beyond the number
// asked for: after 5, number 6 takes one step, while 3 is counted from the first node again.
PELEMENT FindNumber(KSLIST list, int number) {
    PELEMENT node = list->first;
    int n = 1;
    if (list->numbered != nullptr && list->numbered_at <= number) {
        node = list->numbered;
        n = list->numbered_at;
    }
    for (; node != nullptr && n < number; ++n) {
        node = node->next;
    }
    if (node != nullptr && n == number) {
        list->numbered = node;
        list->numbered_at = n;
    }
    return node;
}

}  // namespace

void* ks_lssetpos(KSLIST List, int Pos, void* pElement) {
    if (List == nullptr) {
        return nullptr;
    }
    switch (Pos) {
        case KS_LS_CURRENT:
            break;
        case KS_LS_FIRST:
            List->current = List->first;
            break;
        case KS_LS_LAST:
            List->current = List->last;
            break;
        case KS_LS_NEXT:
            // Once the position has run off either end it stays null; stepping does not start
            // over.
            if (List->current != nullptr) {
                List->current = List->current->next;
            }
            break;
        case KS_LS_PREVIOUS:
            if (List->current != nullptr) {
                List->current = List->current->prev;
            }
            break;
        case KS_LS_ELEMENT:
            // A failed search leaves no current node, not the old one.
            List->current = FindElement(List, pElement);
            break;
        case KS_LS_NUMBER:
            // Without a number the position is left as it was, as with an unknown code.
            if (pElement == nullptr) {
                return nullptr;
            }
            List->current = FindNumber(List, *static_cast<const int*>(pElement));
            break;
        default:
            return nullptr;
    }
    // A node whose element is a null pointer gives the same answer as no current node.
    return List->current != nullptr ? List->current->element : nullptr;
}

namespace {

// The old neighbour is reached through before->prev, so that field is overwritten last. Count,
// current and numbered are the caller's to update.
void LinkBefore(KSLIST list, PELEMENT node, PELEMENT before) {
    node->next = before;
    node->prev = before->prev;
    if (before->prev != nullptr) {
        before->prev->next = node;
    } else {
        list->first = node;
    }
    before->prev = node;
}

void LinkAfter(KSLIST list, PELEMENT node, PELEMENT after) {
    node->prev = after;
    node->next = after->next;
    if (after->next != nullptr) {
        after->next->prev = node;
    } else {
        list->last = node;
    }
    after->next = node;
}

}  // namespace

int ks_lsinsert(KSLIST List, int Pos, void* pElement) {
    if (List == nullptr) {
        return 0;
    }
    PELEMENT node = TakeNode(List);
    if (node == nullptr) {
        return 0;
    }
    *node = {nullptr, nullptr, pElement};
    if (List->first == nullptr) {
        // The first node becomes current too; later insertions at the head or tail leave the
        // position alone.
        List->first = List->last = List->current = node;
    } else if (Pos == KS_LS_TAIL) {
        LinkAfter(List, node, List->last);  // the numbers before stay
    } else if (Pos == KS_LS_HEAD) {
        LinkBefore(List, node, List->first);
    } else if (Pos == KS_LS_BEFORE && List->current != nullptr) {
        LinkBefore(List, node, List->current);
        List->current = node;
    } else if (Pos == KS_LS_AFTER && List->current != nullptr) {
        LinkAfter(List, node, List->current);
        List->current = node;
    } else {
        // The node was taken before the position was checked, so it has to go back.
        GiveBackNode(List, node);
        return 0;
    }
    if (Pos != KS_LS_TAIL) {
        List->numbered = nullptr;  // the nodes after it moved one on
    }
    ++List->count;
    return -1;
}

int ks_lsdelete(KSLIST List) {
    if (List == nullptr || List->current == nullptr) {
        return 0;
    }
    // Each side is closed either in the neighbour or, at an end of the list, in the list's first
    // or last pointer.
    PELEMENT node = List->current;
    (node->prev != nullptr ? node->prev->next : List->first) = node->next;
    (node->next != nullptr ? node->next->prev : List->last) = node->prev;
    // Deleting the last node leaves no current node, so setting the position to the first and
    // deleting until 0 empties the list.
    List->current = node->next;
    // The remembered node may be the one deleted here, and the numbers after it drop by one.
    List->numbered = nullptr;
    GiveBackNode(List, node);
    --List->count;
    return -1;
}

int ks_lscount(KSLIST List) {
    return List != nullptr ? List->count : 0;
}

// Copies as many elements as the source held at the start, so copying a list
// into itself doubles it instead of running forever.
int ks_lscopy(KSLIST TargetList, KSLIST SourceList) {
    if (TargetList == nullptr) {
        return 0;
    }
    if (SourceList == nullptr) {
        return -1;
    }
    int remaining = SourceList->count;
    int result = -1;
    for (PELEMENT node = SourceList->first; node != nullptr && remaining > 0;
         node = node->next, --remaining) {
        // What was appended before a failure stays in the target.
        if (ks_lsinsert(TargetList, KS_LS_TAIL, node->element) == 0) {
            result = 0;
            break;
        }
    }
    // The source loses its position even when the copy failed; when both lists are the same, so
    // does the target.
    SourceList->current = nullptr;
    return result;
}
