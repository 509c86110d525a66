// Access predicates of a table: the comparisons of its ON and WHERE
// conditions that restrict one of its columns to a value known before the
// table is read, as a search list (alternatives of conjunctions).
#pragma once

#include "lib/sql/planner/temptable.h"

namespace ks::sql::planner {

// Alternatives of both sides (OR).
KSLIST SearchListOr(const Compile& c, KSLIST left, KSLIST right);
// Every alternative of the one side with every one of the other (AND).
KSLIST SearchListAnd(const Compile& c, KSLIST left, KSLIST right);

// Makes or narrows the table's search list from the condition.
void GetAccessPredicates(const Compile& c, DMQUERYPLAN_S* plan, DMBASETABLE_S* table,
                         DMBOOLEXPR_S* condition);

}  // namespace ks::sql::planner
