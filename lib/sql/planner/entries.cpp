// The planner's exported entries.
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/planner/access/analysis.h"
#include "lib/sql/planner/keys/accessplanner.h"
#include "lib/sql/planner/planner.h"

namespace {

using ks::sql::planner::Compile;

// The body returns nothing itself. The entry's result is the message code read from the queue once
// the body has run, so a failure has to be put in the queue to reach the caller.
DBCRETURN Guarded(DBCHANDLE queue, auto body) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            body();
            return DBCGetMsgCodeS(queue);
        },
        ks::dbc::ReportTo(queue));
}

}  // namespace

DBCRETURN DMGetAccessPredicatesS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                                 DMQUERYPLAN_S* Plan, DMBASETABLE_S* Table,
                                 DMBOOLEXPR_S* Condition) {
    return Guarded(hMsgQueue, [&] {
        ks::sql::planner::ColumnNames names;
        ks::sql::planner::GetAccessPredicates(Compile{hMsgQueue, hCatalog, Statement}, Plan, Table,
                                              Condition, names);
    });
}

DBCRETURN DMCreateAccessPlanS(DBCHANDLE hMsgQueue, KSHEAP Heap, DMQUERYPLAN_S* Plan) {
    return Guarded(hMsgQueue, [&] {
        // A null plan is no error here: nothing is planned and the queue's current code is
        // returned.
        if (Plan != nullptr) {
            ks::sql::planner::CreateAccessPlan(hMsgQueue, Heap, Plan);
        }
    });
}

DBCRETURN DMMakeAccessPlanOnceS(DBCHANDLE hMsgQueue, DMQUERYPLAN_S* Plan) {
    if (Plan == nullptr || Plan->planned != 0) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // A negative code leaves `planned` at 0, so the next call plans again. After any other code,
    // later calls return at the test above without planning a second time.
    if (DMCreateAccessPlanS(hMsgQueue, Plan->heap, Plan) >= 0) {
        Plan->planned = 1;
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
