// Virtual memory for the library's modules: the base store operations,
// reporting a failure or a short transfer as "HY001" in the caller's queue.
#pragma once

#include <cstdint>

#include "lib/base/containers/vmem.h"
#include "lib/dbc/messages/types.h"

// A store of kind `Type`, or null with "HY001".
KSVMEM DBCCreateVMemS(DBCHANDLE hMsgQueue, int Type);
void DBCDestroyVMemS(KSVMEM VMemory);
// 0, or -1 with "HY001" when fewer than `Size` bytes were written.
DBCRETURN DBCPutVMemS(DBCHANDLE hMsgQueue, KSVMEM VMemory, std::uint32_t Position,
                      std::uint32_t Size, const void* pData);
// 0, or -1 with "HY001" when fewer than `Size` bytes were read.
DBCRETURN DBCGetVMemS(DBCHANDLE hMsgQueue, KSVMEM VMemory, std::uint32_t Position,
                      std::uint32_t Size, void* pData);
