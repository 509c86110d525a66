// SELECT, SELECT FOR UPDATE and UNION plans.
#include <vector>

#include "lib/sql/planner/keys/temptable.h"
#include "lib/sql/planner/queryspec.h"
#include "lib/sql/planner/statementplan.h"

namespace ks::sql::planner {

namespace {

// A query compiled and finished in `mode`, the statement's ORDER BY its own.
DMQUERYPLAN_S* FinishedQuery(const Compile& c, DMSELECTTREE_S* tree, const char* mode) {
    // A tree without a query gives null and registers no message here.
    if (tree->query == nullptr) {
        return nullptr;
    }
    // The ORDER BY has to move onto the query before the compile below, because the two calls that
    // follow are handed the query and not the tree that holds it.
    if (tree->orderlist != nullptr) {
        tree->query->orderlist = tree->orderlist;
    }
    // No outer plan is passed, so column names resolve within this query alone. Errors of
    // compiling and of finishing are judged together by the final test, and a plan with an error
    // in the queue is not handed on.
    DMQUERYPLAN_S* query = QuerySpecification(c, nullptr, tree->query, mode, nullptr);
    DMPrepareQueryS(c.queue, c.catalog, c.statement, query, tree->query);
    return c.failed() ? nullptr : query;
}

// The union's ORDER BY: names and numbers of the first query's result columns.
KSLIST UnionOrder(const Compile& c, const DMQUERYPLAN_S* first,
                  ks::sql::NodeList<DMSORTSPEC_S*>* orderlist) {
    // Null, not an empty list, tells the reading plan that there is no order to keep.
    if (orderlist == nullptr) {
        return nullptr;
    }
    KSLIST order = c.List();
    for (const DMSORTSPEC_S* item : *orderlist) {
        // An item carries either a column name, looked up among the first query's result columns,
        // or a plain number: ORDER BY 2 has no name and a columnno of 2.
        const int number = item->columnname != nullptr
                               ? compiler::GetResultColumn(first, item->columnname->tablename,
                                                           item->columnname->columnid)
                               : item->columnno;
        // Positions count from 1, so with three result columns 0 and 4 are both refused. The loop
        // goes on after an error so that every bad item gets its message.
        if (number < 1 || number > first->columns) {
            c.Error(compiler::kUnionOrderColumn);
            continue;
        }
        if (auto* sort = c.New<DMSORTCOLUMN_S>()) {
            sort->asc = item->asc;
            // The sort column is kept as a position, not as a pointer into the first query. The
            // plan that reads the union back has its columns in the same order, so the number
            // holds there too.
            sort->icolumn = number;
            c.Append(order, sort);
        }
    }
    return order;
}

// Adds one query behind the members already listed, with the ALL flag of the UNION that brings it
// in. False means that no member could be allocated and the list is unchanged.
bool AppendMember(const Compile& c, DMUNIONPLAN_S& plan, int all, DMQUERYPLAN_S* query) {
    auto* member = c.New<DMUNIONQUERY_S>();
    if (member == nullptr) {
        return false;
    }
    member->all = all;
    member->query = query;
    c.Append(plan.querylist, member);
    return true;
}

// Compiles and finishes each member query, merges their column descriptions into one working set,
// then builds a further plan over those columns that delivers the rows. Only that last plan gets
// the statement's ORDER BY.
SQL_ACCESS_PLAN_S* Union(const Compile& c, DMSELECTTREE_S* tree) {
    SQL_ACCESS_PLAN_S* plan = NewPlan(c, SQL_PLAN_UNION);
    if (plan == nullptr || tree->query == nullptr) {
        return nullptr;
    }
    DMUNIONPLAN_S& result = plan->data.union_;
    result.querylist = c.List();
    result.all = 1;
    DMQUERYPLAN_S* first =
        QuerySpecification(c, nullptr, tree->query, compiler::kModeSelect, nullptr);
    if (first == nullptr) {
        return nullptr;
    }
    // The order is resolved against the first query but not stored in its tree, as FinishedQuery
    // does for a plain SELECT. The first query is therefore not sorted on its own; the list waits
    // for the reading plan.
    KSLIST order = UnionOrder(c, first, tree->orderlist);
    DMPrepareQueryS(c.queue, c.catalog, c.statement, first, tree->query);
    if (c.failed()) {
        return nullptr;
    }
    // The working columns: the first query's, merged with each member's.
    std::vector<RESULTCOLUMN> working;
    // Result columns count from 1 and the vector from 0, so column i lies in working[i - 1]. These
    // are copies, and merging the members into them leaves the first query's own columns as they
    // were.
    for (int i = 1; i <= first->columns; ++i) {
        working.push_back(*DMQueryColumnAt(first, i));
        working.back().base.expression = -1;
    }
    // No UNION stands before the first query, so it goes in with ALL set and has no say in whether
    // duplicates are removed.
    AppendMember(c, result, 1, first);
    for (const DMUNION_S* element : *tree->unionlist) {
        DMQUERYPLAN_S* query =
            QuerySpecification(c, nullptr, element->query, compiler::kModeSelect, nullptr);
        DMPrepareQueryS(c.queue, c.catalog, c.statement, query, element->query);
        // A member that did not compile is passed over, so the members after it are still compiled
        // and report their own errors. The test after the loop then drops the whole plan.
        if (query == nullptr) {
            continue;
        }
        // This must come before the merge, which indexes the working columns by the member's
        // column number. With two columns in the first query, a member of three would reach
        // working[2], past the end.
        if (query->columns != first->columns) {
            c.Error(compiler::kUnionColumnCount);
            continue;
        }
        for (int i = 1; i <= query->columns; ++i) {
            GetUnionColumn(&working[i - 1], DMQueryColumnAt(query, i));
        }
        AppendMember(c, result, element->all, query);
        // One UNION without ALL is enough to clear the flag and no later member sets it again: A
        // UNION ALL B UNION C gives the flags 1, 1, 0 and a result of 0.
        if (element->all == 0) {
            result.all = 0;
        }
    }
    if (c.failed()) {
        return nullptr;
    }
    // The plan that reads the union's rows back, in ORDER BY order.
    DMQUERYPLAN_S* reading = AllocQueryPlan(c, nullptr);
    if (reading == nullptr) {
        return nullptr;
    }
    reading->mode = c.Copy(compiler::kModeSelect);
    for (const RESULTCOLUMN& column : working) {
        RESULTCOLUMN* added = AddResultColumn(c, reading, false);
        if (added == nullptr) {
            return nullptr;
        }
        *added = column;
        // The copied description still points at the first query's column and table reference.
        // Both are cleared and the source is set to an expression, since the value now comes from
        // the union's rows. Placing it in the row comes last, because the copy above overwrites
        // the whole entry.
        added->base.reference = nullptr;
        added->base.column = nullptr;
        added->base.source = DM_SOURCE_EXPRESSION;
        compiler::PlaceInRow(reading, added);
    }
    reading->order = order;
    // Some UNION without ALL: the reading plan's table removes duplicates.
    reading->all = static_cast<KSBYTE_T>(result.all);
    reading->temporary = 1;
    result.query = reading;
    // Order, ALL flag and temporary mark must be set by now, as this call receives nothing but the
    // plan to work from.
    DistinctOrderTempTable(c, reading);
    CreateQueryResult(c, reading);
    return c.failed() ? nullptr : plan;
}

SQL_ACCESS_PLAN_S* CreateSelectPlan(const Compile& c, DMSELECTTREE_S* tree) {
    // The scope has to be in place before any expression is compiled, or column names, subqueries
    // and set functions could not be resolved.
    UseQueryScope(c.statement);
    if (tree == nullptr) {
        return nullptr;
    }
    // An empty union list counts as none and takes the plain SELECT path.
    if (tree->unionlist != nullptr && !tree->unionlist->empty()) {
        return Union(c, tree);
    }
    SQL_ACCESS_PLAN_S* plan = NewPlan(c, SQL_PLAN_SELECT);
    if (plan == nullptr) {
        return nullptr;
    }
    plan->data.select.query = FinishedQuery(c, tree, compiler::kModeSelect);
    return plan->data.select.query != nullptr ? plan : nullptr;
}

// A cursor can change the row it stands on only when each row it delivers
// is one row of one table, read directly from the table.
SQL_ACCESS_PLAN_S* CreateSelectForUpdatePlan(const Compile& c, DMSELECTTREE_S* tree) {
    UseQueryScope(c.statement);
    if (tree == nullptr || tree->query == nullptr) {
        return nullptr;
    }
    // Two or more FROM entries are refused before anything is compiled. A missing FROM passes this
    // test.
    if (tree->query->from != nullptr && tree->query->from->size() >= 2) {
        c.Error(compiler::kNotUpdatable);
        return nullptr;
    }
    SQL_ACCESS_PLAN_S* plan = NewPlan(c, SQL_PLAN_SELECT_FOR_UPDATE);
    if (plan == nullptr) {
        return nullptr;
    }
    plan->data.select.updatable = 1;
    DMQUERYPLAN_S* query = FinishedQuery(c, tree, compiler::kModeUpdate);
    if (query == nullptr) {
        return nullptr;
    }
    // This can be tested only on the finished query, because the temporary-table stages are made
    // while finishing. Rows read from a temporary table are copies, so a cursor on one has no
    // table row under it to change.
    if (query->temporary != 0 || query->dependent != nullptr) {
        c.Error(compiler::kNotUpdatable);
        return nullptr;
    }
    plan->data.select.query = query;
    return plan;
}

}  // namespace

}  // namespace ks::sql::planner

// The work runs under a guard because planning can throw, for instance when the vector in Union
// cannot grow, while callers are promised that nothing does.
SQL_ACCESS_PLAN_S* DMCreateSelectPlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                       SQLSTATEMENT_S* Statement, DMSELECTTREE_S* Tree) {
    return ks::sql::compiler::GuardedPlan(hMsgQueue, hCatalog, Statement, Tree,
                                          ks::sql::planner::CreateSelectPlan);
}

SQL_ACCESS_PLAN_S* DMCreateSelectForUpdatePlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                                SQLSTATEMENT_S* Statement, DMSELECTTREE_S* Tree) {
    return ks::sql::compiler::GuardedPlan(hMsgQueue, hCatalog, Statement, Tree,
                                          ks::sql::planner::CreateSelectForUpdatePlan);
}
