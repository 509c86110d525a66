// Finding the temporary table of a pass.
#include "lib/sql/execution/grouping/passtable.h"

#include "lib/dbc/messages/msgqueue.h"

namespace ks::sql::execution {

// The plan keeps only an offset; the handle itself lives in the data area of the run unit.
DBCHANDLE HandleInCell(DBCHANDLE queue, PRUNUNIT unit, DBCLEN offset) {
    auto* cell = static_cast<DBCEXECINTPTR*>(DBCGetDataAddressS(queue, unit, offset));
    return cell != nullptr ? cell->p : nullptr;
}

const DMBASETABLE_S* FirstTableOf(const DMQUERYPLAN_S* plan) {
    // List positions count from 1, and ks_lssetpos takes the position by address.
    int first = 1;
    return plan != nullptr && plan->tablelist != nullptr && ks_lscount(plan->tablelist) > 0
               ? static_cast<const DMBASETABLE_S*>(
                     ks_lssetpos(plan->tablelist, KS_LS_NUMBER, &first))
               : nullptr;
}

PassTable QueryPlanTable(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* plan) {
    PassTable table;
    const DMBASETABLE_S* base = FirstTableOf(plan);
    if (base != nullptr) {
        table.handle = HandleInCell(queue, unit, base->handle);
        table.definition = base->table;
    }
    // Both parts are required, as users of the table read definition->columns without a test. A
    // half-filled result is reset, so the caller gets either both or neither.
    if (table.handle == nullptr || table.definition == nullptr) {
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "The temporary table of a query is not open");
        table = {};
    }
    return table;
}

}  // namespace ks::sql::execution
