// Access plans of CREATE TABLE and DROP TABLE: the catalog the statement
// names and, for CREATE TABLE, the new table's definition.
#include "lib/sql/planner/ddlplan.h"

#include "lib/datasrc/tables/dsnullfield.h"
#include "lib/datasrc/tables/dstreetable.h"
#include "lib/sql/compiler/query/querycompile.h"

namespace ks::sql::planner {
namespace {

// The definition lives in its own heap; the statement frees it with its
// tables. It has no handle cell: the table has no file before the
// execution, so statement execution neither opens nor checks it.
void KeepWithStatement(const compiler::Compile& c, PDSTABLE_S table) {
    auto* entry = c.New<SQL_BASE_TABLE_S>();
    if (entry == nullptr) {
        DSFreeTableS(c.queue, table);
        return;
    }
    entry->display_name = table->name;
    entry->table = table;
    entry->handle = -1;
    c.Append(c.statement->tablelist, entry);
}

SQL_ACCESS_PLAN_S* CreateTablePlan(const compiler::Compile& c, DDCREATETABLETREE_S* tree) {
    SQL_ACCESS_PLAN_S* plan = compiler::NewPlan(c, SQL_PLAN_CREATE_TABLE);
    if (plan == nullptr) {
        return nullptr;
    }
    DDCREATETABLEPLAN_S& create = plan->data.createtable;
    create.hcatalog = c.catalog;
    create.existing = tree->existing;
    if (tree->qualifiedname != nullptr && compiler::Given(tree->qualifiedname->catalog)) {
        create.catalog = c.Copy(tree->qualifiedname->catalog);
    }
    SQL_PARSE_TREE_S parse{};
    parse.type = SQL_TREE_CREATE_TABLE;
    parse.data.createtable = tree;
    create.table = DSGetTableFromParseTreeS(c.queue, c.catalog, c.statement->filetype, 0, &parse);
    if (create.table != nullptr) {
        DSMarkEmptyForNullColumns(*create.table);
        KeepWithStatement(c, create.table);
    }
    return plan;
}

SQL_ACCESS_PLAN_S* DropTablePlan(const compiler::Compile& c, DDDROPTABLETREE_S* tree) {
    SQL_ACCESS_PLAN_S* plan = compiler::NewPlan(c, SQL_PLAN_DROP_TABLE);
    if (plan != nullptr) {
        plan->data.droptable.hcatalog = c.catalog;
        plan->data.droptable.qualifiedname = tree->qualifiedname;
    }
    return plan;
}

}  // namespace
}  // namespace ks::sql::planner

SQL_ACCESS_PLAN_S* DDCreateCreateTablePlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                            SQLSTATEMENT_S* Statement,
                                            DDCREATETABLETREE_S* CreateTable) {
    if (Statement == nullptr || CreateTable == nullptr) {
        return nullptr;
    }
    return ks::sql::compiler::GuardedPlan(hMsgQueue, hCatalog, Statement, CreateTable,
                                          ks::sql::planner::CreateTablePlan);
}

SQL_ACCESS_PLAN_S* DDCreateDropTablePlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                          SQLSTATEMENT_S* Statement, DDDROPTABLETREE_S* DropTable) {
    if (Statement == nullptr || DropTable == nullptr) {
        return nullptr;
    }
    return ks::sql::compiler::GuardedPlan(hMsgQueue, hCatalog, Statement, DropTable,
                                          ks::sql::planner::DropTablePlan);
}
