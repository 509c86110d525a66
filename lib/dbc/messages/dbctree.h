// Balanced trees for the library's modules: the base tree operations,
// reporting a failure as "HY001" in the caller's message queue. Cursors are
// moved with ks_trsetpos and elements removed with ks_trdelete.
#pragma once

#include "lib/base/containers/tree.h"
#include "lib/dbc/messages/types.h"

// A tree in `Heap` (or in a heap of its own when null), or null with "HY001".
KSTREE DBCCreateTreeS(DBCHANDLE hMsgQueue, KSHEAP Heap, int Flags, void* Param,
                      ks_trcompare* pProc);
// A cursor without a position, or null with "HY001".
KSHANDLE DBCOpenTreeS(DBCHANDLE hMsgQueue, KSTREE Tree);
void DBCCloseTreeS(KSHANDLE Handle);
void DBCDestroyTreeS(KSTREE Tree);
// Inserts the element and returns the queue's code. "HY001" is registered
// whenever nothing was inserted, also for an equal element that a tree
// without duplicates refuses: callers that must tell the two apart search
// first (KS_TR_ELEMENT or KS_TR_SEARCH_FIRST).
DBCRETURN DBCInsertTreeS(DBCHANDLE hMsgQueue, KSTREE Tree, void* pElement);
