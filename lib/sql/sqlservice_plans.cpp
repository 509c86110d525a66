// Planning parse trees into access plans and describing their columns.
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/sql/planner/statementplan.h"
#include "lib/sql/sqlservice.h"

namespace {

// Plans a parse tree into an access plan and describes result columns, either of a plan the caller
// holds or of a whole statement. The statement-level calls look only at the first plan in the
// statement's list, so a request of several statements is described by its first one. A missing
// statement, list or entry becomes a null plan, which goes down the same path as a plan given
// directly.
SQL_ACCESS_PLAN_S* FirstPlan(SQLSTATEMENT_S* statement) {
    if (statement == nullptr || statement->planlist == nullptr ||
        ks_lscount(statement->planlist) == 0) {
        return nullptr;
    }
    return static_cast<SQL_ACCESS_PLAN_S*>(ks_lssetpos(statement->planlist, KS_LS_FIRST, nullptr));
}

}  // namespace

SQL_ACCESS_PLAN_S* SQLGetAccessPlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                     SQLSTATEMENT_S* Statement, SQL_PARSE_TREE_S* ParseTree) {
    // Null is the fallback handed to the guard, so a caller must read the queue to tell a failed
    // planner from an unknown tree type.
    return ks::GuardEntry(
        static_cast<SQL_ACCESS_PLAN_S*>(nullptr),
        [&] { return DMGetAccessPlanS(hMsgQueue, hCatalog, Statement, ParseTree); },
        ks::dbc::ReportTo(hMsgQueue));
}

long SQLNumAccessPlanColsS(DBCHANDLE hMsgQueue, SQL_ACCESS_PLAN_S* AccessPlan) {
    return DMNumPlanColsS(hMsgQueue, AccessPlan);
}

SQLRESCOLDESC_S* SQLDescribeAccessPlanColS(DBCHANDLE hMsgQueue, SQL_ACCESS_PLAN_S* AccessPlan,
                                           long iColumn) {
    return DMDescribePlanColS(hMsgQueue, AccessPlan, iColumn);
}

long SQLNumStatementColsS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement) {
    return DMNumPlanColsS(hMsgQueue, FirstPlan(Statement));
}

SQLRESCOLDESC_S* SQLDescribeStatementColS(DBCHANDLE hMsgQueue, SQLSTATEMENT_S* Statement,
                                          long iColumn) {
    return DMDescribePlanColS(hMsgQueue, FirstPlan(Statement), iColumn);
}
