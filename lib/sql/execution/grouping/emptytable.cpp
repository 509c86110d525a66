// Emptying temporary tables.
#include "lib/sql/execution/grouping/emptytable.h"

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/msgqueue.h"
#include "lib/sql/compiler/setfunction.h"

namespace ks::sql::execution {

DBCRETURN DeleteTableRows(DBCHANDLE queue, DBCHANDLE table) {
    // Reading on from the record deleted, never from the start again: a
    // deleted record keeps its place in the file, so each new first read
    // would pass over every record deleted before it.
    DBCRETURN code = DSFetchS(queue, table, DS_FETCH_POSITION, 0, 0, DS_POS_FIRST, nullptr);
    while (code == DBC_SUCCESS || code == DBC_SUCCESS_WITH_INFO) {
        if (DSDeleteS(queue, table) < 0) {
            return DBCGetMsgCodeS(queue);
        }
        code = DSFetchS(queue, table, DS_FETCH_NEXT, 0, 0, DS_POS_FIRST, nullptr);
    }
    DBCResetMsgCodeS(queue, DBC_NO_DATA);
    return DBCGetMsgCodeS(queue);
}

DBCRETURN DeleteQueryPlanTable(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* plan,
                               const PassTable& table) {
    if (DeleteTableRows(queue, table.handle) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    ForEachOf<RESULTFUNCTION>(plan->setfunctionlist, [&](RESULTFUNCTION* function) {
        if (DBCGetMsgCodeS(queue) < 0 || function->base.distincthandle < 0) {
            return;
        }
        if (DBCHANDLE seen = HandleInCell(queue, unit, function->base.distincthandle)) {
            DeleteTableRows(queue, seen);
        }
    });
    return DBCGetMsgCodeS(queue);
}

DBCRETURN FetchFirstQueryPlanRow(DBCHANDLE queue, const PassTable& table) {
    return DSFetchS(queue, table.handle, DS_FETCH_POSITION, 0, 0, DS_POS_FIRST, nullptr);
}

}  // namespace ks::sql::execution
