// Planning parse trees into access plans and describing their columns.
#include "lib/base/entryguard.h"
#include "lib/dbc/entryreport.h"
#include "lib/sql/compiler/statement/accessplan.h"
#include "lib/sql/compiler/statement/ddlplan.h"
#include "lib/sql/sqlservice.h"

namespace {

SQL_ACCESS_PLAN_S* Plan(DBCHANDLE queue, DBCHANDLE catalog, SQLSTATEMENT_S* statement,
                        SQL_PARSE_TREE_S& tree) {
    switch (tree.type) {
        case SQL_TREE_CREATE_TABLE:
            return DDCreateCreateTablePlanS(queue, catalog, statement, tree.data.createtable);
        case SQL_TREE_DROP_TABLE:
            return DDCreateDropTablePlanS(queue, catalog, statement, tree.data.droptable);
        case SQL_TREE_DELETE:
            return DMCreateDeletePlanS(queue, catalog, statement, tree.data.delete_);
        case SQL_TREE_INSERT:
            return DMCreateInsertPlanS(queue, catalog, statement, tree.data.insert);
        case SQL_TREE_SELECT:
            return DMCreateSelectPlanS(queue, catalog, statement, tree.data.select);
        case SQL_TREE_SELECT_FOR_UPDATE:
            return DMCreateSelectForUpdatePlanS(queue, catalog, statement, tree.data.select);
        case SQL_TREE_UPDATE:
            return DMCreateUpdatePlanS(queue, catalog, statement, tree.data.update);
        default:
            return nullptr;
    }
}

}  // namespace

SQL_ACCESS_PLAN_S* SQLGetAccessPlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                     SQLSTATEMENT_S* Statement, SQL_PARSE_TREE_S* ParseTree) {
    if (ParseTree == nullptr || Statement == nullptr) {
        return nullptr;
    }
    return ks::GuardEntry(
        static_cast<SQL_ACCESS_PLAN_S*>(nullptr),
        [&] { return Plan(hMsgQueue, hCatalog, Statement, *ParseTree); },
        ks::dbc::ReportTo(hMsgQueue));
}

long SQLNumAccessPlanColsS(DBCHANDLE hMsgQueue, SQL_ACCESS_PLAN_S* AccessPlan) {
    return DMNumPlanColsS(hMsgQueue, AccessPlan);
}

SQLRESCOLDESC_S* SQLDescribeAccessPlanColS(DBCHANDLE hMsgQueue, SQL_ACCESS_PLAN_S* AccessPlan,
                                           long iColumn) {
    return DMDescribePlanColS(hMsgQueue, AccessPlan, iColumn);
}
