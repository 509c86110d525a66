// Virtual memory of the library's modules over the base store, a failure reported as "HY001".
#include "lib/dbc/messages/dbcvmem.h"

#include "lib/dbc/messages/dbcheap.h"

KSVMEM DBCCreateVMemS(DBCHANDLE hMsgQueue, int Type) {
    return ks::dbc::NullAsNoMemory(hMsgQueue, ks_vmcreate(Type));
}

void DBCDestroyVMemS(KSVMEM VMemory) {
    ks_vmdestroy(VMemory);
}

DBCRETURN DBCPutVMemS(DBCHANDLE hMsgQueue, KSVMEM VMemory, std::uint32_t Position,
                      std::uint32_t Size, const void* pData) {
    // The base store returns the number of bytes written, so a partial write counts as a failure
    // just like none at all.
    return ks::dbc::SuccessOrNoMemory(hMsgQueue, ks_vmput(VMemory, Position, Size, pData) == Size);
}

DBCRETURN DBCGetVMemS(DBCHANDLE hMsgQueue, KSVMEM VMemory, std::uint32_t Position,
                      std::uint32_t Size, void* pData) {
    // Check the result before using pData: after a short read not all Size bytes were delivered.
    return ks::dbc::SuccessOrNoMemory(hMsgQueue, ks_vmget(VMemory, Position, Size, pData) == Size);
}
