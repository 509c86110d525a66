// The statement hooks: one access plan per parse tree, the result columns of
// a plan, and what a statement frees with its tables and code.
#include "lib/sql/compiler/statement/accessplan.h"

#include "lib/sql/machine/machine.h"

namespace {

void FreeBaseTable(DBCHANDLE hMsgQueue, SQL_BASE_TABLE_S* Table) {
    // The pointer is cleared after the release, so a second call on the same entry does nothing.
    // The entry itself is not freed here.
    if (Table != nullptr && Table->table != nullptr) {
        DSFreeTableS(hMsgQueue, Table->table);
        Table->table = nullptr;
    }
}

// The heap is not used: the object is made by the machine's own call and has to be given back
// through DestroyExecObject.
DBCHANDLE CreateExecObject(DBCHANDLE hMsgQueue, KSHEAP /*Heap*/) {
    return DBCCreateExecObjectS(hMsgQueue);
}

void DestroyExecObject(DBCHANDLE hMsgQueue, DBCHANDLE hExecObj) {
    DBCDestroyExecObjectS(hMsgQueue, static_cast<PEXECOBJECT>(hExecObj));
}

}  // namespace

// The type says which member of the plan's data may be read. Plans of other types have no result
// query and give null, which the two column functions below rely on to report no columns.
DMQUERYPLAN_S* DMGetResultQueryS(const SQL_ACCESS_PLAN_S* Plan) {
    if (Plan == nullptr) {
        return nullptr;
    }
    switch (Plan->type) {
        case SQL_PLAN_SELECT:
        case SQL_PLAN_SELECT_FOR_UPDATE:
            return Plan->data.select.query;
        case SQL_PLAN_UNION:
            return Plan->data.union_.query;
        default:
            return nullptr;
    }
}

SQL_ACCESS_PLAN_S* DMGetAccessPlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                    SQLSTATEMENT_S* Statement, SQL_PARSE_TREE_S* Tree) {
    // Null is returned without a message from here, so a caller cannot count on the queue to
    // explain it.
    if (Tree == nullptr || Statement == nullptr) {
        return nullptr;
    }
    switch (Tree->type) {
        case SQL_TREE_DELETE:
            return DMCreateDeletePlanS(hMsgQueue, hCatalog, Statement, Tree->data.delete_);
        case SQL_TREE_INSERT:
            return DMCreateInsertPlanS(hMsgQueue, hCatalog, Statement, Tree->data.insert);
        case SQL_TREE_SELECT:
            return DMCreateSelectPlanS(hMsgQueue, hCatalog, Statement, Tree->data.select);
        case SQL_TREE_SELECT_FOR_UPDATE:
            // Uses the same tree member as a plain SELECT; only the tree's type tells the two
            // apart.
            return DMCreateSelectForUpdatePlanS(hMsgQueue, hCatalog, Statement, Tree->data.select);
        case SQL_TREE_UPDATE:
            return DMCreateUpdatePlanS(hMsgQueue, hCatalog, Statement, Tree->data.update);
        default:
            return nullptr;
    }
}

long DMNumPlanColsS(DBCHANDLE /*hMsgQueue*/, SQL_ACCESS_PLAN_S* Plan) {
    const DMQUERYPLAN_S* query = DMGetResultQueryS(Plan);
    // A null plan and a plan without a result query both count 0 columns.
    return query != nullptr ? query->columns : 0;
}

SQLRESCOLDESC_S* DMDescribePlanColS(DBCHANDLE /*hMsgQueue*/, SQL_ACCESS_PLAN_S* Plan,
                                    long iColumn) {
    const DMQUERYPLAN_S* query = DMGetResultQueryS(Plan);
    // Columns count from 1: with three columns, 1 to 3 are accepted while 0 and 4 give null. The
    // test is made on the long value, before the cast below could cut a large number down to a
    // valid one.
    if (query == nullptr || iColumn < 1 || iColumn > query->columns) {
        return nullptr;
    }
    RESULTCOLUMN* column = DMQueryColumnAt(query, static_cast<int>(iColumn));
    // Points into the plan's own column, not to a copy, so it must not be used after the plan is
    // gone.
    return column != nullptr ? &column->base.desc : nullptr;
}

SQL_STATEMENT_PLANNER_S DMGetStatementPlannerS() {
    // Zeroed first, so a member not assigned below is null rather than indeterminate.
    SQL_STATEMENT_PLANNER_S planner{};
    planner.get_access_plan = DMGetAccessPlanS;
    planner.num_plan_cols = DMNumPlanColsS;
    planner.describe_plan_col = DMDescribePlanColS;
    planner.free_base_table = FreeBaseTable;
    planner.create_exec_object = CreateExecObject;
    planner.destroy_exec_object = DestroyExecObject;
    return planner;
}
