// Writing the rows of DISTINCT, ORDER BY and UNION passes.
#include "lib/sql/execution/grouping/distinctorder.h"

#include "lib/datasrc/dsaccess.h"
#include "lib/dbc/msgqueue.h"
#include "lib/sql/execution/grouping/rowdata.h"

namespace ks::sql::execution {

DBCRETURN WriteQueryRow(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                        const DMQUERYPLAN_S* target, const PassTable& table, bool drop_duplicates,
                        int key) {
    if (PutRowData(queue, unit, source, target, table) < 0) {
        return DBCGetMsgCodeS(queue);
    }
    if (drop_duplicates && key > 0) {
        // One search of the key both finds an equal row, and then writes
        // nothing, and places a new one.
        if (DSInsertNewS(queue, table.handle, key) == DBC_NO_DATA) {
            DBCResetMsgCodeS(queue, DBC_NO_DATA);
        }
        return DBCGetMsgCodeS(queue);
    }
    return DSInsertS(queue, table.handle);
}

DBCRETURN DistinctOrderBy(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                          const DMQUERYPLAN_S* target, const PassTable& table) {
    return WriteQueryRow(queue, unit, source, target, table, target->all == 0, target->distinctkey);
}

}  // namespace ks::sql::execution
