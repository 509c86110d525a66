// Filling a query's temporary table from its dependent plan.
#include "lib/sql/execution/grouping/dependentpass.h"

#include "lib/dbc/msgqueue.h"

namespace ks::sql::execution {

DBCRETURN FillQueryPlanTable(DBCHANDLE queue, PRUNUNIT /*unit*/, DMQUERYPLAN_S* /*plan*/) {
    DBCRegisterMsgS(queue, "HYC00", 0, DBC_ERROR,
                    "DISTINCT, ORDER BY, GROUP BY and set functions are not supported yet");
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::sql::execution

#include "lib/sql/execution/grouping/unionrow.h"

namespace ks::sql::execution {

DBCRETURN InsertUnionRow(DBCHANDLE queue, PRUNUNIT /*unit*/, DMQUERYPLAN_S* /*source*/,
                         DMQUERYPLAN_S* /*target*/, int /*all*/) {
    DBCRegisterMsgS(queue, "HYC00", 0, DBC_ERROR, "UNION is not supported yet");
    return DBCGetMsgCodeS(queue);
}

}  // namespace ks::sql::execution
