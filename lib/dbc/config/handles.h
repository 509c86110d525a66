// Per-process handle tables: one registry per process that turns names into
// identifier numbers and hands out small numbered handles, each tagged with
// an identifier and owning a data block. A handle is found only together
// with the identifier it was allocated for. Numbers start at 1; 0 means none.
//
// Every operation may be called from any thread. The data blocks themselves
// are not locked: their users serialise access to them.
#pragma once

#include "lib/base/platform/threads/basemutex.h"
#include "lib/base/memory/heap.h"
#include "lib/base/containers/table.h"
#include "lib/dbc/messages/types.h"

namespace ks::handles {

// The registry of a process.
struct tagPROCESSDATA {
    KSHEAP heap;          // names, handle records and data blocks
    KSMUTEX mutex;        // guards every table access
    KSTABLE idtable;      // identifier names by number
    KSTABLE handletable;  // handle records by handle number
    int idmax;            // highest identifier number given out
    int ifree;            // no free handle slot below this one (0: search from 1)
    int imax;             // highest handle number ever given out
};
using PROCESSDATA = tagPROCESSDATA;

// One handle: the identifier it carries and its data block.
struct tagHANDLEDATA {
    int id;
    void* data;
};
using HANDLEDATA = tagHANDLEDATA;

// Area size of the registry's heap and entries per area of its tables.
constexpr KSSIZE_T kRegistryHeapSize = 4096;
constexpr int kRegistryTableArea = 100;

}  // namespace ks::handles

// The number of the NUL-terminated name `Identifier` (names equal byte for
// byte, trailing blanks aside, share one), given out on first request; 0 for
// an empty name or when the registry fails.
int DBCGetProcessHandleIdS(DBCHANDLE hMsgQueue, const KSTCHAR_T* Identifier);

// A new handle carrying `Id`, owning an uninitialised data block of `Size`
// bytes; the lowest free number is used. Null (0) for `Id` 0 or on failure.
DBCHANDLE DBCAllocProcessHandleS(DBCHANDLE hMsgQueue, int Id, KSSIZE_T Size);

// Frees `Handle` and its data block when it carries `Id`; anything else is
// left alone without a message. The queue's code.
DBCRETURN DBCFreeProcessHandleS(DBCHANDLE hMsgQueue, DBCHANDLE Handle, int Id);

// The data block of `Handle` when it carries `Id`, else null.
void* DBCGetProcessHandleDataS(DBCHANDLE hMsgQueue, DBCHANDLE Handle, int Id);

// The first handle from `Handle` on (from 1 when `Handle` is 0) that carries
// `Id`, or 0. Walk on with the result plus one.
DBCHANDLE DBCGetProcessNextHandleS(DBCHANDLE hMsgQueue, DBCHANDLE Handle, int Id);
