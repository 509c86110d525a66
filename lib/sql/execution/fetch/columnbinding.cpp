// unity: alone
// Binding the columns an execution's code reads to its open tables.
#include "lib/sql/execution/fetch/columnbinding.h"

#include "lib/base/containers/list.h"
#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::sql::execution {
namespace {

// Walks a query's column references and stores in each one's value cell the pointer bound to its
// column. Both cells are found by offset in the run unit, and the table's cell must already hold
// an open handle.
DBCEXECINTPTR* Cell(DBCHANDLE queue, PRUNUNIT unit, DBCLEN offset) {
    return static_cast<DBCEXECINTPTR*>(DBCGetDataAddressS(queue, unit, offset));
}

template <typename Visit>
void ForEach(KSLIST list, Visit visit) {
    const int count = list != nullptr ? ks_lscount(list) : 0;
    // List positions count from 1, so the last one is the count itself.
    for (int i = 1; i <= count; ++i) {
        visit(ks_lssetpos(list, KS_LS_NUMBER, &i));
    }
}

}  // namespace

DBCRETURN BindColumnReferences(DBCHANDLE queue, const DMQUERYPLAN_S* plan, PRUNUNIT unit) {
    ForEach(plan->referencelist, [&](void* element) {
        auto* reference = static_cast<SQLCOLUMNREF_S*>(element);
        DBCEXECINTPTR* table = Cell(queue, unit, reference->table);
        DBCEXECINTPTR* value = Cell(queue, unit, reference->value);
        if (table == nullptr || value == nullptr || table->p == nullptr) {
            DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Column of a table not open: ",
                            reference->column != nullptr ? reference->column->name : "");
            // Ends only this visit: the remaining references are still bound, and the caller
            // learns of the error from the queue's code.
            return;
        }
        value->p = DSBindColumnS(queue, table->p, reference->column->sequence);
    });
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::sql::execution
