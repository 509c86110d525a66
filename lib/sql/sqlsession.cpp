// Session contexts.
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/kepttable.h"
#include "lib/sql/sqlservice.h"

namespace {

// Creates session contexts and ends them. A context records its own heap, from which its
// execution-unit list is also made, so destroying that heap releases the session's memory at once.
// Ending a transaction writes the kept changes and leaves the session usable.
constexpr KSSIZE_T kSessionHeapBlock = 1024;

}  // namespace

SQL_SESSION_CONTEXT_S* SQLGetSessionContextS(DBCHANDLE hMsgQueue) {
    KSHEAP heap = DBCCreateHeapS(hMsgQueue, kSessionHeapBlock);
    if (heap == nullptr) {
        return nullptr;
    }
    auto* context = static_cast<SQL_SESSION_CONTEXT_S*>(
        DBCAllocS(hMsgQueue, heap, sizeof(SQL_SESSION_CONTEXT_S)));
    KSLIST units = context != nullptr ? DBCCreateListS(hMsgQueue, heap) : nullptr;
    // One test covers both steps, since the list stays null when the context could not be
    // allocated.
    if (units == nullptr) {
        DBCDestroyHeapS(heap);
        return nullptr;
    }
    *context = {};
    context->heap = heap;
    context->exec_unit_list = units;
    return context;
}

DBCRETURN SQLEndTransactionS(DBCHANDLE hMsgQueue, SQL_SESSION_CONTEXT_S* Context) {
    if (Context != nullptr) {
        ks::sql::EndKeptWrites(hMsgQueue, Context);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN SQLFreeSessionContextS(DBCHANDLE hMsgQueue, SQL_SESSION_CONTEXT_S* Context) {
    if (Context != nullptr) {
        // Kept writes are ended first, then the rest of what is kept for the session; both need
        // the context, so its heap goes last.
        ks::sql::EndKeptWrites(hMsgQueue, Context);
        ks::sql::EndKeptSession(hMsgQueue, *Context);
        DBCDestroyHeapS(Context->heap);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
