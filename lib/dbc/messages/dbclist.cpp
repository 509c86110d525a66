// Lists of the library's modules over the base lists, a failure reported as "HY001".
#include "lib/dbc/messages/dbclist.h"

#include "lib/dbc/messages/dbcheap.h"

namespace {

// The base list calls signal failure with 0; any other value becomes DBC_SUCCESS.
DBCRETURN Reported(DBCHANDLE hMsgQueue, int base_result) {
    return ks::dbc::SuccessOrNoMemory(hMsgQueue, base_result != 0);
}

}  // namespace

KSLIST DBCCreateListS(DBCHANDLE hMsgQueue, KSHEAP Heap) {
    return ks::dbc::NullAsNoMemory(hMsgQueue, ks_lscreate(Heap));
}

void DBCDestroyListS(KSLIST List) {
    ks_lsdestroy(List);
}

DBCRETURN DBCAppendListS(DBCHANDLE hMsgQueue, KSLIST List, void* pVoid) {
    // Only appending accepts a null list this way; inserting and copying hand their lists straight
    // to the base calls.
    if (List == nullptr) {
        return DBC_SUCCESS;
    }
    return Reported(hMsgQueue, ks_lsinsert(List, KS_LS_TAIL, pVoid));
}

// Pos goes through unchanged; with KS_LS_TAIL this makes the same base call as DBCAppendListS.
DBCRETURN DBCInsertListS(DBCHANDLE hMsgQueue, KSLIST List, int Pos, void* pVoid) {
    return Reported(hMsgQueue, ks_lsinsert(List, Pos, pVoid));
}

DBCRETURN DBCCopyListS(DBCHANDLE hMsgQueue, KSLIST TargetList, KSLIST SourceList) {
    return Reported(hMsgQueue, ks_lscopy(TargetList, SourceList));
}
