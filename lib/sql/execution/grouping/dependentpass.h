// The temporary-table pass of a query with a dependent plan: the rows of
// the dependent plan written into the query's temporary table, grouped and
// with their set functions (GROUP BY, set functions, HAVING), or kept in
// order and without duplicates (DISTINCT, ORDER BY).
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::execution {

// Empties the temporary table of `plan` and fills it from the rows of its
// dependent plan, which the caller has prepared for fetching. 100 is
// cleared at the end; the queue's code.
DBCRETURN FillQueryPlanTable(DBCHANDLE queue, PRUNUNIT unit, DMQUERYPLAN_S* plan);

}  // namespace ks::sql::execution
