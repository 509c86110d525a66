// Value collections: the distinct values of a set function.
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"

namespace {

// Keeps value copies in a list on one heap and finds them again by comparison. Insertion appends a
// copy without looking for an equal one, so a caller that wants distinct values must do the lookup
// first. Lookup hands out the stored copy itself, which stays the collection's property and is
// gone after destruction. Lookup and destruction both move the list's own position, so one walk
// must not run inside another on the same list.
PCOLLECTION_DATA Collection(DBCHANDLE handle) {
    return static_cast<PCOLLECTION_DATA>(handle);
}

}  // namespace

DBCHANDLE DBCCreateValueCollectionS(DBCHANDLE hMsgQueue, KSHEAP Heap) {
    auto* collection =
        static_cast<PCOLLECTION_DATA>(DBCAllocS(hMsgQueue, Heap, sizeof(COLLECTION_DATA)));
    if (collection == nullptr) {
        return nullptr;
    }
    // Kept because each later insertion copies its value onto this heap.
    collection->heap = Heap;
    collection->list = DBCCreateListS(hMsgQueue, Heap);
    if (collection->list == nullptr) {
        DBCFreeS(collection);
        return nullptr;
    }
    return collection;
}

DBCRETURN DBCDestroyValueCollectionS(DBCHANDLE hMsgQueue, DBCHANDLE hCollection) {
    PCOLLECTION_DATA collection = Collection(hCollection);
    if (collection != nullptr) {
        for (void* item = ks_lssetpos(collection->list, KS_LS_FIRST, nullptr); item != nullptr;
             item = ks_lssetpos(collection->list, KS_LS_NEXT, nullptr)) {
            // The list holds only pointers, so the copies must be freed while it can still be
            // walked.
            ks::dbc::FreeValue(static_cast<PDBCVALUE>(item));
        }
        DBCDestroyListS(collection->list);
        DBCFreeS(collection);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

PDBCVALUE DBCGetValueCollectionItemS(DBCHANDLE hMsgQueue, DBCHANDLE hCollection,
                                     const DBCVALUE* Value) {
    PCOLLECTION_DATA collection = Collection(hCollection);
    if (collection == nullptr) {
        return nullptr;
    }
    for (void* item = ks_lssetpos(collection->list, KS_LS_FIRST, nullptr); item != nullptr;
         item = ks_lssetpos(collection->list, KS_LS_NEXT, nullptr)) {
        auto* stored = static_cast<PDBCVALUE>(item);
        int order = DBCCompareS(hMsgQueue, stored, Value);
        // A pair without an order (-2) ends the search like an equal one. Two NULLs compare as 0,
        // so a stored NULL is found too.
        if (order == 0 || order == -2) {
            return stored;
        }
    }
    return nullptr;
}

DBCRETURN DBCInsertValueCollectionItemS(DBCHANDLE hMsgQueue, DBCHANDLE hCollection,
                                        const DBCVALUE* Value) {
    PCOLLECTION_DATA collection = Collection(hCollection);
    if (collection != nullptr) {
        PDBCVALUE copy = DBCCopyValueS(hMsgQueue, collection->heap, Value);
        // Until the append succeeds the list does not own the copy, so a failed append has to free
        // it here.
        if (copy != nullptr && DBCAppendListS(hMsgQueue, collection->list, copy) != DBC_SUCCESS) {
            ks::dbc::FreeValue(copy);
        }
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
