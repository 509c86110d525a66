// Making and initialising a statement's record, and cancelling what runs
// on it.
#include "lib/sql/machine/statement.h"

#include <new>
#include <type_traits>

#include "lib/base/platform/stopsignal.h"
#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/dbclist.h"
#include "lib/dbc/messages/dbctable.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/machine/machine.h"

namespace {

// Builds a statement's record inside a heap of its own, so that the record, its lists and its stop
// signal share one lifetime, and lets a running execution be cancelled through that signal.
// Creation makes the heap first, takes the record from it, then has the initialiser fill it.
constexpr KSSIZE_T kStatementHeapBlock = 16380;
constexpr int kParameterSlots = 50;

}  // namespace

DBCRETURN SQLInitializeStatementContextS(DBCHANDLE hMsgQueue, KSHEAP Heap,
                                         SQLSTATEMENT_S* Statement) {
    *Statement = {};
    Statement->heap = Heap;
    Statement->tablelist = DBCCreateListS(hMsgQueue, Heap);
    Statement->temptablelist = DBCCreateListS(hMsgQueue, Heap);
    Statement->paramtable = DBCCreateTableS(hMsgQueue, Heap, kParameterSlots);
    Statement->planlist = DBCCreateListS(hMsgQueue, Heap);
    Statement->params = 0;
    if (void* stop = DBCAllocS(hMsgQueue, Heap, sizeof(ks::StopSignal)); stop != nullptr) {
        // Freeing the heap runs no destructors, so the signal must not need one.
        static_assert(std::is_trivially_destructible_v<ks::StopSignal>, "freed with the heap");
        Statement->stop = new (stop) ks::StopSignal;
    }
    Statement->hexecobj = DBCCreateExecObjectS(hMsgQueue);
    return DBCGetMsgCodeS(hMsgQueue);
}

SQLSTATEMENT_S* SQLGetStatementContextS(DBCHANDLE hMsgQueue) {
    KSHEAP heap = DBCCreateHeapS(hMsgQueue, kStatementHeapBlock);
    if (heap == nullptr) {
        return nullptr;
    }
    auto* statement =
        static_cast<SQLSTATEMENT_S*>(DBCAllocS(hMsgQueue, heap, sizeof(SQLSTATEMENT_S)));
    // Nothing else refers to the new heap yet, so it has to be destroyed here or it would leak.
    if (statement == nullptr) {
        DBCDestroyHeapS(heap);
        return nullptr;
    }
    // The returned code is dropped here; callers find it in the queue, since a non-null statement
    // proves only that heap and record exist.
    SQLInitializeStatementContextS(hMsgQueue, heap, statement);
    return statement;
}

void SQLCancelStatementS(SQLSTATEMENT_S* Statement) {
    // The signal is null when its allocation failed during initialisation.
    if (Statement != nullptr && Statement->stop != nullptr) {
        Statement->stop->Cancel();
    }
}
