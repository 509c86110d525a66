// The planner's exported entries and its registration with query compilation.
#include "lib/base/entryguard.h"
#include "lib/dbc/entryreport.h"
#include "lib/dbc/msgqueue.h"
#include "lib/sql/planner/access/analysis.h"
#include "lib/sql/planner/accessplan/accessplanner.h"
#include "lib/sql/planner/planner.h"
#include "lib/sql/planner/temptables/temptable.h"

namespace {

using ks::sql::planner::Compile;

DBCRETURN Guarded(DBCHANDLE queue, auto body) {
    return ks::GuardEntry(
        DBC_ERROR,
        [&] {
            body();
            return DBCGetMsgCodeS(queue);
        },
        ks::dbc::ReportTo(queue));
}

DBCRETURN DistinctOrderStage(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                             DMQUERYPLAN_S* Plan) {
    return Guarded(hMsgQueue, [&] {
        ks::sql::planner::DistinctOrderTempTable(Compile{hMsgQueue, hCatalog, Statement}, Plan);
    });
}

DBCRETURN GroupStage(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                     DMQUERYPLAN_S* Plan) {
    return Guarded(hMsgQueue, [&] {
        ks::sql::planner::SetFunctionGroupTempTable(Compile{hMsgQueue, hCatalog, Statement}, Plan);
    });
}

DBCRETURN NewSetFunction(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                         DMQUERYPLAN_S* Plan, RESULTFUNCTION* Function) {
    return Guarded(hMsgQueue, [&] {
        ks::sql::planner::AppendSetFunction(Compile{hMsgQueue, hCatalog, Statement}, Plan,
                                            Function);
    });
}

DBCRETURN QueryResult(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                      DMQUERYPLAN_S* Plan) {
    return Guarded(hMsgQueue, [&] {
        if (Plan != nullptr) {
            ks::sql::planner::CreateQueryResult(Compile{hMsgQueue, hCatalog, Statement}, Plan);
        }
    });
}

}  // namespace

DBCRETURN DMGetAccessPredicatesS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                                 DMQUERYPLAN_S* Plan, DMBASETABLE_S* Table,
                                 DMBOOLEXPR_S* Condition) {
    return Guarded(hMsgQueue, [&] {
        ks::sql::planner::GetAccessPredicates(Compile{hMsgQueue, hCatalog, Statement}, Plan, Table,
                                              Condition);
    });
}

DBCRETURN DMCreateAccessPlanS(DBCHANDLE hMsgQueue, KSHEAP Heap, DMQUERYPLAN_S* Plan) {
    return Guarded(hMsgQueue, [&] {
        if (Plan != nullptr) {
            ks::sql::planner::CreateAccessPlan(hMsgQueue, Heap, Plan);
        }
    });
}

void DMUsePlannerS() {
    // The executor's subquery operand, when registered, stays.
    DM_PLANNER_HOOKS_S hooks = DMPlannerHooks();
    hooks.access_predicates = DMGetAccessPredicatesS;
    hooks.group_stage = GroupStage;
    hooks.append_set_function = NewSetFunction;
    hooks.distinct_order_stage = DistinctOrderStage;
    hooks.query_result = QueryResult;
    DMSetPlannerHooksS(&hooks);
}
