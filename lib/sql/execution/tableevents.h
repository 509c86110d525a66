// Table events: callbacks a client registers per table (schema and name)
// and mask, dispatched by the DML executors for every row they delete,
// insert or update. An environment owns its heap; every entry returns the
// queue's code, and a null environment makes each of them do nothing.
#pragma once

#include "lib/base/memory/heap.h"
#include "lib/base/containers/list.h"
#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/types.h"

// Event mask bits.
using SQLEVENTMASK = int;
constexpr SQLEVENTMASK SQL_EVENT_DELETE = 1;
constexpr SQLEVENTMASK SQL_EVENT_INSERT = 2;
constexpr SQLEVENTMASK SQL_EVENT_BEFORE_UPDATE = 4;
constexpr SQLEVENTMASK SQL_EVENT_AFTER_UPDATE = 8;

// A handler; it may read the current row through `Handle` and register
// messages. Its result is not used.
using SQLEVENTPROC = DBCRETURN(DBCHANDLE hMsgQueue, PDSTABLE_S Table, DBCHANDLE Handle,
                               SQLEVENTMASK Mask, void* Param);

struct EVENTHANDLER {
    SQLEVENTMASK mask;
    SQLEVENTPROC* proc;
    void* param;
};

struct EVENTTABLE {
    KSTCHAR_T* schema;
    KSTCHAR_T* table;
    KSLIST handlerlist;  // EVENTHANDLER*, in registration order
};

struct EVENTENV {
    KSHEAP heap;
    KSLIST tablelist;  // EVENTTABLE*
};

EVENTENV* SQLCreateEventEnvironmentS(DBCHANDLE hMsgQueue);
DBCRETURN SQLDestroyEventEnvironmentS(DBCHANDLE hMsgQueue, EVENTENV* hEnvironment);
DBCRETURN SQLRegisterEventHandlerS(DBCHANDLE hMsgQueue, EVENTENV* hEnvironment,
                                   const KSTCHAR_T* Schema, DBCLEN cSchema, const KSTCHAR_T* Table,
                                   DBCLEN cTable, SQLEVENTMASK Mask, SQLEVENTPROC* Proc,
                                   void* Param);
DBCRETURN SQLUnregisterEventHandlerS(DBCHANDLE hMsgQueue, EVENTENV* hEnvironment,
                                     const KSTCHAR_T* Schema, DBCLEN cSchema,
                                     const KSTCHAR_T* Table, DBCLEN cTable, int Pattern,
                                     SQLEVENTMASK Mask, SQLEVENTPROC* Proc, void* Param);
// Calls the handlers of `Table` whose mask has a bit of `Mask`.
DBCRETURN SQLDispatchEventS(DBCHANDLE hMsgQueue, EVENTENV* hEnvironment, PDSTABLE_S Table,
                            DBCHANDLE Handle, SQLEVENTMASK Mask);
