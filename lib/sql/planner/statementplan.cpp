// One access plan per parse tree by its type, and the result columns of a
// plan.
#include "lib/sql/planner/statementplan.h"

#include "lib/sql/planner/ddlplan.h"

// SELECT and SELECT FOR UPDATE keep their query in the same member. For a UNION the answer is the
// plan that reads the combined rows back, not one of the member queries, so its columns are the
// merged ones.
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

// The tree's type decides which member of its data is read, so each case must pass on the member
// that belongs to it. A null tree or statement gives null without a message.
SQL_ACCESS_PLAN_S* DMGetAccessPlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                    SQLSTATEMENT_S* Statement, SQL_PARSE_TREE_S* Tree) {
    if (Tree == nullptr || Statement == nullptr) {
        return nullptr;
    }
    switch (Tree->type) {
        case SQL_TREE_CREATE_TABLE:
            return DDCreateCreateTablePlanS(hMsgQueue, hCatalog, Statement,
                                            Tree->data.createtable);
        case SQL_TREE_DROP_TABLE:
            return DDCreateDropTablePlanS(hMsgQueue, hCatalog, Statement, Tree->data.droptable);
        case SQL_TREE_DELETE:
            return DMCreateDeletePlanS(hMsgQueue, hCatalog, Statement, Tree->data.delete_);
        case SQL_TREE_INSERT:
            return DMCreateInsertPlanS(hMsgQueue, hCatalog, Statement, Tree->data.insert);
        case SQL_TREE_SELECT:
            return DMCreateSelectPlanS(hMsgQueue, hCatalog, Statement, Tree->data.select);
        // Both kinds of SELECT use the same tree member; only the entry called differs.
        case SQL_TREE_SELECT_FOR_UPDATE:
            return DMCreateSelectForUpdatePlanS(hMsgQueue, hCatalog, Statement, Tree->data.select);
        case SQL_TREE_UPDATE:
            return DMCreateUpdatePlanS(hMsgQueue, hCatalog, Statement, Tree->data.update);
        default:
            return nullptr;
    }
}

// A plan that delivers no rows, such as an INSERT, has no result query and so reports 0 columns.
long DMNumPlanColsS(DBCHANDLE /*hMsgQueue*/, SQL_ACCESS_PLAN_S* Plan) {
    const DMQUERYPLAN_S* query = DMGetResultQueryS(Plan);
    return query != nullptr ? query->columns : 0;
}

SQLRESCOLDESC_S* DMDescribePlanColS(DBCHANDLE /*hMsgQueue*/, SQL_ACCESS_PLAN_S* Plan,
                                    long iColumn) {
    const DMQUERYPLAN_S* query = DMGetResultQueryS(Plan);
    // The number is checked while still a long, so a huge value cannot wrap into the valid range
    // when it is narrowed to int below. With three columns, 1 to 3 are accepted.
    if (query == nullptr || iColumn < 1 || iColumn > query->columns) {
        return nullptr;
    }
    RESULTCOLUMN* column = DMQueryColumnAt(query, static_cast<int>(iColumn));
    // The address points into the plan's own column and is not a copy, so it is good only as long
    // as the plan is.
    return column != nullptr ? &column->base.desc : nullptr;
}
