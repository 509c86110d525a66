// Heaps of the library's modules over the base heaps, a failure reported as "HY001".
#include "lib/dbc/messages/dbcheap.h"

#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::dbc {

void RegisterNoMemory(DBCHANDLE hMsgQueue) {
    DBCRegisterMsgS(hMsgQueue, "HY001", 0, DBC_ERROR, DBCMSG_NO_MEMORY_S);
}

// The result tells of this one operation, not of the whole queue, so older errors there do not
// turn a success into DBC_ERROR.
DBCRETURN SuccessOrNoMemory(DBCHANDLE hMsgQueue, bool succeeded) {
    if (!succeeded) {
        RegisterNoMemory(hMsgQueue);
        return DBC_ERROR;
    }
    return DBC_SUCCESS;
}

}  // namespace ks::dbc

// Success leaves the queue untouched; the caller tells failure by the null pointer.
KSHEAP DBCCreateHeapS(DBCHANDLE hMsgQueue, KSSIZE_T Size) {
    return ks::dbc::NullAsNoMemory(hMsgQueue, ks_hpcreate(Size));
}

void DBCDestroyHeapS(KSHEAP Heap) {
    ks_hpdestroy(Heap);
}

void* DBCAllocS(DBCHANDLE hMsgQueue, KSHEAP Heap, KSSIZE_T Size) {
    return ks::dbc::NullAsNoMemory(hMsgQueue, ks_hpalloc(Heap, Size));
}

// Takes no queue, so nothing is reported from here.
void DBCFreeS(void* pVoid) {
    ks_hpfree(pVoid);
}
