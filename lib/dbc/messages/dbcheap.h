// Heaps for the library's modules: the base heap operations, reporting a
// failed creation or allocation as "HY001" in the caller's message queue.
#pragma once

#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/types.h"

// A heap with areas of `Size` bytes, or null with "HY001".
KSHEAP DBCCreateHeapS(DBCHANDLE hMsgQueue, KSSIZE_T Size);
void DBCDestroyHeapS(KSHEAP Heap);
// A block of at least `Size` bytes, or null with "HY001".
void* DBCAllocS(DBCHANDLE hMsgQueue, KSHEAP Heap, KSSIZE_T Size);
void DBCFreeS(void* pVoid);

namespace ks::dbc {

// Registers the out-of-memory condition ("HY001") in the queue.
void RegisterNoMemory(DBCHANDLE hMsgQueue);

// DBC_SUCCESS when a base operation succeeded; otherwise registers "HY001"
// and gives DBC_ERROR.
DBCRETURN SuccessOrNoMemory(DBCHANDLE hMsgQueue, bool succeeded);

// Passes a base operation's result on, registering "HY001" when it is null.
template <typename T>
T* NullAsNoMemory(DBCHANDLE hMsgQueue, T* result) {
    if (result == nullptr) {
        RegisterNoMemory(hMsgQueue);
    }
    return result;
}

}  // namespace ks::dbc
