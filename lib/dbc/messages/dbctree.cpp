// Balanced trees of the library's modules over the base trees, a failure reported as "HY001".
#include "lib/dbc/messages/dbctree.h"

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"

KSTREE DBCCreateTreeS(DBCHANDLE hMsgQueue, KSHEAP Heap, int Flags, void* Param,
                      ks_trcompare* pProc) {
    // The comparison and Param go to the base tree unchanged; the comparison defines which
    // elements count as equal.
    return ks::dbc::NullAsNoMemory(hMsgQueue, ks_trcreate(Heap, Flags, Param, pProc));
}

KSHANDLE DBCOpenTreeS(DBCHANDLE hMsgQueue, KSTREE Tree) {
    return ks::dbc::NullAsNoMemory(hMsgQueue, ks_tropen(Tree));
}

void DBCCloseTreeS(KSHANDLE Handle) {
    ks_trclose(Handle);
}

void DBCDestroyTreeS(KSTREE Tree) {
    ks_trdestroy(Tree);
}

DBCRETURN DBCInsertTreeS(DBCHANDLE hMsgQueue, KSTREE Tree, void* pElement) {
    if (ks_trinsert(Tree, pElement) == 0) {
        ks::dbc::RegisterNoMemory(hMsgQueue);
    }
    // This is the code of the whole queue, so an error here can also stem from an earlier
    // operation although the element was inserted.
    return DBCGetMsgCodeS(hMsgQueue);
}
