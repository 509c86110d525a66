// Index tables for the library's modules: the base table operations,
// reporting a failure as "HY001" in the caller's message queue, and the
// operations that shift entries. Entries are read with ks_tbget.
#pragma once

#include "lib/base/containers/table.h"
#include "lib/dbc/messages/types.h"

// A table of `Count` entries per area, or null with "HY001".
KSTABLE DBCCreateTableS(DBCHANDLE hMsgQueue, KSHEAP Heap, int Count);
void DBCDestroyTableS(KSTABLE Table);
// 0, or -1 with "HY001".
DBCRETURN DBCPutTableS(DBCHANDLE hMsgQueue, KSTABLE Table, int Pos, void* pVoid);

// Moves the entry at `Source` in front of the entry that stood at `Target`
// (both within 1..Max and different); the entries between close up.
DBCRETURN DBCMoveTableElementS(DBCHANDLE hMsgQueue, KSTABLE Table, int Max, int Source, int Target);
// Writes `Element` at `Target` after shifting the entries Target..Max-1 up by
// one; the entry at `Max` is overwritten.
DBCRETURN DBCInsertTableElementS(DBCHANDLE hMsgQueue, KSTABLE Table, int Max, int Target,
                                 void* Element);
// Shifts the entries Target+1..Max down by one; the entry at `Max` keeps its
// value.
DBCRETURN DBCDeleteTableElementS(DBCHANDLE hMsgQueue, KSTABLE Table, int Max, int Target);
