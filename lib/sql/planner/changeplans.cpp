// DELETE and UPDATE: the positioned forms name their table only, the searched
// forms read their rows through a one-table query.
#include <memory>

#include "lib/sql/planner/queryspec.h"
#include "lib/sql/planner/statementplan.h"

namespace ks::sql::planner {

namespace {

struct FreeTable {
    void operator()(DSTABLE_S* table) const { DSFreeTableS(nullptr, table); }
};
using OwnedTable = std::unique_ptr<DSTABLE_S, FreeTable>;

// The definition of the table a positioned statement changes; the cursor
// supplies the row, so the table is not opened again.
OwnedTable PositionedTable(const Compile& c, const DMQUALIFIEDTABLENAME_S* name) {
    compiler::LoadedTable loaded = LoadTableDefinition(c, name);
    OwnedTable table(loaded.table);
    if (table == nullptr && !loaded.refused) {
        c.Error(compiler::kTableNotFound,
                compiler::QuotedName(name->catalog, name->schema, name->name));
    }
    return table;
}

// The SET list: each value compiled for its column. True when a key column
// is among them.
bool UpdateColumns(const Compile& c, DMQUERYPLAN_S* plan, const DSTABLE_S* table,
                   const DMUPDATETREE_S* tree, KSLIST setlist) {
    bool key_updated = false;
    if (tree->setlist == nullptr) {
        return false;
    }
    for (const DMUPDATECOLUMN_S* element : *tree->setlist) {
        if (element == nullptr) {
            continue;
        }
        PDSCOLUMN_S column = DSGetColumnByNameS(nullptr, table, element->columnid, DBC_NTS);
        if (column == nullptr) {
            c.Error(compiler::kColumnNotFound,
                    compiler::QuotedName(nullptr, nullptr, element->columnid), "42S22");
            continue;
        }
        auto* value = c.New<DMINSERTVALUE_S>();
        if (value == nullptr) {
            return key_updated;
        }
        value->icolumn = column->sequence;
        value->expression = compiler::CompileColumnValue(c, plan, element->expression, column);
        c.Append(setlist, value);
        key_updated = key_updated || DMIsKeyColumnS(table, column);
    }
    return key_updated;
}

// Marks the table read in file order, here and in the statement's list.
void ReadSequentially(const Compile& c, DMBASETABLE_S* table) {
    table->access = c.Copy(compiler::kSequential);
    compiler::ForEach<SQL_BASE_TABLE_S>(c.statement->tablelist, [&](SQL_BASE_TABLE_S* entry) {
        if (entry->handle == table->handle) {
            entry->access = table->access;
        }
    });
}

// Whether the rows of a searched DELETE or UPDATE must all be found before
// the first is changed: a subquery that reads the target table is
// correlated with the row (an uncorrelated one keeps the rows it read at
// the first test), so testing row after row would meet the rows the
// statement changed before. The table is then read in file order, as each
// kept row is found again in it.
bool ChangesAfterReading(const Compile& c, DMQUERYPLAN_S* rows) {
    DMBASETABLE_S* target =
        rows != nullptr ? compiler::FirstOf<DMBASETABLE_S>(rows->tablelist) : nullptr;
    if (target == nullptr || rows->innerreads == 0 || !compiler::ReadsTargetElsewhere(c, target)) {
        return false;
    }
    ReadSequentially(c, target);
    return true;
}

SQL_ACCESS_PLAN_S* CreateDeletePlan(const Compile& c, DMDELETETREE_S* tree) {
    UseQueryScope(c.statement);
    SQL_ACCESS_PLAN_S* plan = compiler::NewPlan(c, SQL_PLAN_DELETE);
    if (plan == nullptr || tree == nullptr || tree->qualifiedname == nullptr) {
        return nullptr;
    }
    if (compiler::Given(tree->cursorname)) {
        // The cursor supplies the row: the table is loaded only to report a
        // missing one. The right to delete is checked when the statement runs.
        PositionedTable(c, tree->qualifiedname);
        plan->data.delete_.cursorname = c.Copy(tree->cursorname);
        plan->data.delete_.tablename = c.Copy(tree->qualifiedname->name);
    } else {
        DMQUERY_S* query = compiler::OneTableQuery(c, tree->qualifiedname, tree->where);
        DMQUERYPLAN_S* rows = RowsToChange(c, query, compiler::kModeDelete);
        DMPrepareQueryS(c.queue, c.catalog, c.statement, rows, query);
        plan->data.delete_.query = rows;
        plan->data.delete_.materialize = ChangesAfterReading(c, rows) ? 1 : 0;
    }
    return c.failed() ? nullptr : plan;
}

SQL_ACCESS_PLAN_S* CreateUpdatePlan(const Compile& c, DMUPDATETREE_S* tree) {
    UseQueryScope(c.statement);
    SQL_ACCESS_PLAN_S* plan = compiler::NewPlan(c, SQL_PLAN_UPDATE);
    if (plan == nullptr || tree == nullptr || tree->qualifiedname == nullptr) {
        return nullptr;
    }
    DMUPDATEPLAN_S& update = plan->data.update;
    update.setlist = c.List();
    if (compiler::Given(tree->cursorname)) {
        OwnedTable table = PositionedTable(c, tree->qualifiedname);
        update.cursorname = c.Copy(tree->cursorname);
        update.tablename = c.Copy(tree->qualifiedname->name);
        if (table != nullptr) {
            UpdateColumns(c, nullptr, table.get(), tree, update.setlist);
        }
        return c.failed() ? nullptr : plan;
    }
    DMQUERY_S* query = compiler::OneTableQuery(c, tree->qualifiedname, tree->where);
    DMQUERYPLAN_S* rows = RowsToChange(c, query, compiler::kModeUpdate);
    DMPrepareQueryS(c.queue, c.catalog, c.statement, rows, query);
    if (rows == nullptr || c.failed()) {
        return nullptr;
    }
    update.query = rows;
    update.basetable = compiler::FirstOf<DMBASETABLE_S>(rows->tablelist);
    update.materialize = ChangesAfterReading(c, rows) ? 1 : 0;
    // A record rewritten under a new key may move where the reading has not
    // been yet: every row is read first.
    if (update.basetable != nullptr && update.basetable->table != nullptr &&
        UpdateColumns(c, rows, update.basetable->table, tree, update.setlist)) {
        ReadSequentially(c, update.basetable);
        update.materialize = 1;
    }
    return c.failed() ? nullptr : plan;
}

}  // namespace

}  // namespace ks::sql::planner

bool DMIsKeyColumnS(const DSTABLE_S* Table, const DSCOLUMN_S* Column) {
    for (int k = 1; k <= Table->keys; ++k) {
        const DSKEY_S* key = DSKeyAt(Table, k);
        for (int p = 1; key != nullptr && p <= key->components; ++p) {
            const DSCOMPONENT* component = DSComponentAt(key, p);
            for (int i = 1; component != nullptr && i <= component->columns; ++i) {
                if (DSComponentColumnAt(component, i) == Column) {
                    return true;
                }
            }
        }
    }
    return false;
}

SQL_ACCESS_PLAN_S* DMCreateDeletePlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                       SQLSTATEMENT_S* Statement, DMDELETETREE_S* Tree) {
    return ks::sql::compiler::GuardedPlan(hMsgQueue, hCatalog, Statement, Tree,
                                          ks::sql::planner::CreateDeletePlan);
}

SQL_ACCESS_PLAN_S* DMCreateUpdatePlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                       SQLSTATEMENT_S* Statement, DMUPDATETREE_S* Tree) {
    return ks::sql::compiler::GuardedPlan(hMsgQueue, hCatalog, Statement, Tree,
                                          ks::sql::planner::CreateUpdatePlan);
}
