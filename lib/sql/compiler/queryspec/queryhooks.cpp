// What expression compilation asks of the query it compiles in: column
// names resolved in the query's scope, subqueries compiled and finished in
// place, and the query's set functions, registered with its group stage.
#include "lib/dbc/msgqueue.h"
#include "lib/sql/compiler/planner/temptables/temptable.h"
#include "lib/sql/compiler/queryhooks.h"
#include "lib/sql/compiler/queryspec/queryspec.h"
#include "lib/sql/compiler/setfunction.h"

namespace ks::sql::compiler {

namespace {

DBCLEN HookColumnName(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                      DMQUERYPLAN_S* Plan, const DMCOLUMNNAME_S* Name, DESCRIPTOR* Descriptor,
                      RESULTCOLUMN* Column) {
    return ResolveColumnName(Compile{hMsgQueue, hCatalog, Statement}, Plan, Name, Descriptor,
                             Column);
}

DBCRETURN HookSubquery(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                       DMQUERYPLAN_S* Outer, DMQUERY_S* Query, int All, DMSUBQUERY_S* Result) {
    const Compile c{hMsgQueue, hCatalog, Statement};
    *Result = DMSUBQUERY_S{};
    // The result was cleared just above, so its plan stays null unless both steps below succeed.
    // The descriptor is passed straight into the compilation, so it may be filled even when the
    // plan is not.
    DMQUERYPLAN_S* plan =
        QuerySpecification(c, Outer, Query, kModeSelect, &Result->descriptor, All);
    // Compiling alone is not enough: a plan whose preparation gives a negative code is not handed
    // to the caller.
    if (plan != nullptr && DMPrepareQueryS(hMsgQueue, hCatalog, Statement, plan, Query) >= 0) {
        Result->plan = plan;
        Result->correlated = plan->correlated;
        Result->operand = SubqueryOperand(c, plan);
    }
    // This is the queue's code, so success is judged by the messages there; the plan pointer tells
    // whether there is something to run.
    return DBCGetMsgCodeS(hMsgQueue);
}

DMQUERYPLAN_S* HookDependentPlan(DMQUERYPLAN_S* Plan) {
    return Plan != nullptr ? Plan->dependent : nullptr;
}

RESULTFUNCTION* HookFindSetFunction(DMQUERYPLAN_S* Plan, const DMSETFUNCTION_S* Node) {
    RESULTFUNCTION* found = nullptr;
    if (Plan != nullptr) {
        // The walk has no early exit, so the test for null keeps the first match.
        ForEach<RESULTFUNCTION>(Plan->setfunctionlist, [&](RESULTFUNCTION* function) {
            // Nodes are compared by address, not by content: SUM(A) written twice in a query is
            // two nodes, and each finds its own function.
            if (found == nullptr && function->base.id == Node) {
                found = function;
            }
        });
    }
    return found;
}

DBCRETURN HookAppendSetFunction(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                                DMQUERYPLAN_S* Plan, RESULTFUNCTION* Function) {
    if (Plan == nullptr) {
        // Without a plan the function is put nowhere and no message is added here.
        return DBCGetMsgCodeS(hMsgQueue);
    }
    const Compile c{hMsgQueue, hCatalog, Statement};
    // Two registrations belong together: this list is the one HookFindSetFunction searches, and
    // the planner call gives the function to the group stage.
    c.Append(Plan->setfunctionlist, Function);
    ks::sql::planner::AppendSetFunction(c, Plan, Function);
    return DBCGetMsgCodeS(hMsgQueue);
}

}  // namespace

void UseQueryHooks() {
    // The initializer of a local static runs once, and concurrent first callers wait for it. Later
    // calls do nothing, so they do not put these hooks back if others were registered since.
    static const bool registered = [] {
        DM_QUERY_HOOKS_S hooks{};
        hooks.column_name = HookColumnName;
        hooks.subquery = HookSubquery;
        hooks.dependent_plan = HookDependentPlan;
        hooks.find_set_function = HookFindSetFunction;
        hooks.append_set_function = HookAppendSetFunction;
        DMSetQueryHooksS(&hooks);
        return true;
    }();
    (void)registered;
}

}  // namespace ks::sql::compiler
