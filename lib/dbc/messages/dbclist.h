// Lists for the library's modules: the base list operations, reporting any
// failure as "HY001" in the caller's message queue.
#pragma once

#include "lib/base/containers/list.h"
#include "lib/dbc/messages/types.h"

// A list in `Heap` (or in a heap of its own when null), or null with "HY001".
KSLIST DBCCreateListS(DBCHANDLE hMsgQueue, KSHEAP Heap);
void DBCDestroyListS(KSLIST List);
// Appends at the tail; 0, or -1 with "HY001". A null list does nothing.
DBCRETURN DBCAppendListS(DBCHANDLE hMsgQueue, KSLIST List, void* pVoid);
// Inserts with a position code of ks_lsinsert; 0, or -1 with "HY001" when the
// insertion fails for any reason.
DBCRETURN DBCInsertListS(DBCHANDLE hMsgQueue, KSLIST List, int Pos, void* pVoid);
DBCRETURN DBCCopyListS(DBCHANDLE hMsgQueue, KSLIST TargetList, KSLIST SourceList);
