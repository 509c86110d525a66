// Planning parse trees into access plans and describing their columns.
#include "lib/base/entryguard.h"
#include "lib/dbc/entryreport.h"
#include "lib/sql/engineservices.h"
#include "lib/sql/sqlservice.h"

namespace {

using ks::sql::EngineServices;
using ks::sql::QueryOf;
using ks::sql::ReportMissingService;

// Calls `planner` on the tree's data, or reports that there is none.
template <typename Planner, typename Tree>
SQL_ACCESS_PLAN_S* Plan(DBCHANDLE queue, DBCHANDLE catalog, SQLSTATEMENT_S* statement,
                        Planner planner, Tree* tree, const char* step) {
    if (planner == nullptr) {
        ReportMissingService(queue, step);
        return nullptr;
    }
    return ks::GuardEntry(
        static_cast<SQL_ACCESS_PLAN_S*>(nullptr),
        [&] { return planner(queue, catalog, statement, tree); }, ks::dbc::ReportTo(queue));
}

}  // namespace

SQL_ACCESS_PLAN_S* SQLGetAccessPlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                     SQLSTATEMENT_S* Statement, SQL_PARSE_TREE_S* ParseTree) {
    if (ParseTree == nullptr) {
        return nullptr;
    }
    const SQL_ENGINE_SERVICES_S& services = EngineServices();
    switch (ParseTree->type) {
        case SQL_TREE_CREATE_TABLE:
            return Plan(hMsgQueue, hCatalog, Statement, services.plan_create_table,
                        ParseTree->data.createtable, "planning CREATE TABLE");
        case SQL_TREE_DROP_TABLE:
            return Plan(hMsgQueue, hCatalog, Statement, services.plan_drop_table,
                        ParseTree->data.droptable, "planning DROP TABLE");
        case SQL_TREE_DELETE:
            return Plan(hMsgQueue, hCatalog, Statement, services.plan_delete,
                        ParseTree->data.delete_, "planning DELETE");
        case SQL_TREE_INSERT:
            return Plan(hMsgQueue, hCatalog, Statement, services.plan_insert,
                        ParseTree->data.insert, "planning INSERT");
        case SQL_TREE_SELECT:
            return Plan(hMsgQueue, hCatalog, Statement, services.plan_select,
                        ParseTree->data.select, "planning SELECT");
        case SQL_TREE_SELECT_FOR_UPDATE:
            return Plan(hMsgQueue, hCatalog, Statement, services.plan_select_for_update,
                        ParseTree->data.select, "planning SELECT FOR UPDATE");
        case SQL_TREE_UPDATE:
            return Plan(hMsgQueue, hCatalog, Statement, services.plan_update,
                        ParseTree->data.update, "planning UPDATE");
        default:
            return nullptr;
    }
}

long SQLNumAccessPlanColsS(DBCHANDLE hMsgQueue, SQL_ACCESS_PLAN_S* AccessPlan) {
    SQL_QUERY_PLAN_S* query = QueryOf(AccessPlan);
    if (query == nullptr) {
        return 0;
    }
    if (EngineServices().num_query_cols == nullptr) {
        ReportMissingService(hMsgQueue, "describing a query");
        return 0;
    }
    return ks::GuardEntry(
        0L, [&] { return EngineServices().num_query_cols(hMsgQueue, query); },
        ks::dbc::ReportTo(hMsgQueue));
}

SQLRESCOLDESC_S* SQLDescribeAccessPlanColS(DBCHANDLE hMsgQueue, SQL_ACCESS_PLAN_S* AccessPlan,
                                           long iColumn) {
    SQL_QUERY_PLAN_S* query = QueryOf(AccessPlan);
    if (query == nullptr || iColumn < 1 || iColumn > SQLNumAccessPlanColsS(hMsgQueue, AccessPlan)) {
        return nullptr;
    }
    if (EngineServices().describe_query_col == nullptr) {
        ReportMissingService(hMsgQueue, "describing a query");
        return nullptr;
    }
    return ks::GuardEntry(
        static_cast<SQLRESCOLDESC_S*>(nullptr),
        [&] { return EngineServices().describe_query_col(hMsgQueue, query, iColumn); },
        ks::dbc::ReportTo(hMsgQueue));
}
