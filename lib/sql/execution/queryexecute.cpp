// Preparing a query plan for fetching.
#include "lib/sql/execution/queryexecute.h"

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/execution/fetch/columnbinding.h"
#include "lib/sql/execution/grouping/dependentpass.h"
#include "lib/sql/execution/grouping/setfunctionvalue.h"
#include "lib/sql/planner/planner.h"

// Prepares a plan from the innermost dependent plan outwards. References are bound and set
// functions get their evaluators first, then the dependent plan is executed and its rows fill this
// plan's table, and the access plan comes last.
DBCRETURN DMExecuteQueryS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, DMQUERYPLAN_S* Plan,
                          KSLIST HandleList) {
    using namespace ks::sql::execution;
    if (Plan == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    auto* executed =
        static_cast<DBCEXECINTPTR*>(DBCGetDataAddressS(hMsgQueue, RunUnit, Plan->executed));
    // Without storage for the flag each call counts as the first and binds again.
    const bool first = executed == nullptr || executed->i == 0;
    if (first && (BindColumnReferences(hMsgQueue, Plan, RunUnit) < 0 ||
                  AttachSetFunctionValues(hMsgQueue, Plan) < 0)) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // The dependent pass runs on every call: a subquery read again for
    // another outer row refills its table.
    if (Plan->dependent != nullptr &&
        (DMExecuteQueryS(hMsgQueue, RunUnit, Plan->dependent, HandleList) < 0 ||
         FillQueryPlanTable(hMsgQueue, RunUnit, Plan) < 0)) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // The flag is set only after the steps above and the access plan have succeeded, so a call
    // that failed is prepared again in full.
    if (first && DMMakeAccessPlanOnceS(hMsgQueue, Plan) >= 0 && executed != nullptr) {
        executed->i = 1;
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
