// Emptying temporary tables.
#include "lib/sql/execution/grouping/emptytable.h"

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/compiler/setfunction.h"

namespace ks::sql::execution {

DBCRETURN DeleteQueryPlanTable(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* plan,
                               const PassTable& table) {
    // At once, not record by record: a deleted record would keep its slot,
    // so a pass run for every outer row would walk ever more of them.
    if (DSEmptyTableS(queue, table.handle) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    ForEachOf<RESULTFUNCTION>(plan->setfunctionlist, [&](RESULTFUNCTION* function) {
        if (DBCGetMsgCodeS(queue) < 0 || function->base.distincthandle < 0) {
            return;
        }
        if (DBCHANDLE seen = HandleInCell(queue, unit, function->base.distincthandle)) {
            DSEmptyTableS(queue, seen);
        }
    });
    return DBCGetMsgCodeS(queue);
}

DBCRETURN FetchFirstQueryPlanRow(DBCHANDLE queue, const PassTable& table) {
    return DSFetchS(queue, table.handle, DS_FETCH_POSITION, 0, 0, DS_POS_FIRST, nullptr);
}

}  // namespace ks::sql::execution
