// The planner's exported entries.
#include "lib/base/entryguard.h"
#include "lib/dbc/entryreport.h"
#include "lib/dbc/msgqueue.h"
#include "lib/sql/planner/planner.h"

DBCRETURN DMGetAccessPredicatesS(DBCHANDLE hMsgQueue, DBCHANDLE, SQLSTATEMENT_S*, DMQUERYPLAN_S*,
                                 DMBASETABLE_S*, DMBOOLEXPR_S*) {
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DMCreateAccessPlanS(DBCHANDLE hMsgQueue, KSHEAP, DMQUERYPLAN_S*) {
    return DBCGetMsgCodeS(hMsgQueue);
}

void DMUsePlannerS() {}
