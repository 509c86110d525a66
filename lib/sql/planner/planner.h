// The planner's entries, with its records: the table tree a query plan is
// read through, the access predicates derived from a query's conditions, and
// the key plans chosen from them once per statement. The temporary keyed
// tables that DISTINCT, ORDER BY, GROUP BY, set functions and UNION pass
// their rows through are made by the stages of temptables/, which query
// compilation calls as it finishes a query.
//
// Table trees, temporary-table definitions and access predicates are made at
// compile time in the statement's heap; key plans at the first execution,
// in the same heap. Nothing here throws.
#pragma once

#include "lib/base/memory/heap.h"
#include "lib/sql/planner/accesspredicate.h"
#include "lib/sql/planner/keyplan.h"
#include "lib/sql/planner/tabletree.h"

// ---- entries ----

// Derives the access predicates of `Table` from `Condition` (an ON or the
// WHERE condition) and makes or narrows its search list; only for a table
// with at least one key.
DBCRETURN DMGetAccessPredicatesS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                                 DMQUERYPLAN_S* Plan, DMBASETABLE_S* Table,
                                 DMBOOLEXPR_S* Condition);

// Chooses the reading order of each join group and the key plans of every
// table of `Plan`, allocating from `Heap`.
DBCRETURN DMCreateAccessPlanS(DBCHANDLE hMsgQueue, KSHEAP Heap, DMQUERYPLAN_S* Plan);
// The same, once for the statement's life, in the statement's heap: later
// calls keep the plan made; after a failure the next call plans again.
DBCRETURN DMMakeAccessPlanOnceS(DBCHANDLE hMsgQueue, DMQUERYPLAN_S* Plan);

// Rows of the stages, for the executor: a DISTINCT or ORDER BY stage's
// dependent plan writes its whole row (hidden columns included) into the
// plan's temporary table, column i into temporary column i. A group stage's
// dependent plan delivers the plan's columns (those holding a set function
// left empty, expression -1), then one column per set function in the order
// of the plan's set-function list, carrying its argument (expression -1 for
// COUNT(*)); the group table holds the plan's columns, each set function's
// value column (its `column`) and, but for COUNT, an integer counter behind
// it. Temporary columns of non-integer numbers hold doubles (COMP-2).
