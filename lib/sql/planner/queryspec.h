// Query specifications compiled and finished: the plan of one SELECT (or
// subquery, or the one-table query of a searched DELETE or UPDATE), its key
// predicates derived and its temporary-table stages made by the planner;
// and the entries that compile a query on its own and finish it.
#pragma once

#include "lib/sql/compiler/query/querycompile.h"

namespace ks::sql::planner {

using compiler::Compile;

DMQUERYPLAN_S* AllocQueryPlan(const Compile& c, DMQUERYPLAN_S* outer);
// A query specification in the scope of `outer`; null on an error.
// `all` (0 or 1) replaces the tree's ALL flag when not negative.
DMQUERYPLAN_S* QuerySpecification(const Compile& c, DMQUERYPLAN_S* outer, DMQUERY_S* query,
                                  const char* mode, DESCRIPTOR* descriptor, int all = -1);
// The one-table query of a searched DELETE or UPDATE: the statement reads
// and changes its rows through the table's handle, so it selects no column
// (none is converted for a result as its rows are read).
DMQUERYPLAN_S* RowsToChange(const Compile& c, DMQUERY_S* query, const char* mode);
// Gives the statement the scope of query compilation, in which its
// expressions resolve column names, compile subqueries and register set
// functions.
void UseQueryScope(SQLSTATEMENT_S* statement);

}  // namespace ks::sql::planner

// A query compiled in the scope of `Outer` (may be null), mode "Select", not
// yet finished.
DMQUERYPLAN_S* DMCreateQueryPlanS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog,
                                  SQLSTATEMENT_S* Statement, DMQUERYPLAN_S* Outer,
                                  DMQUERY_S* Query);
// Finishes a compiled query: HAVING, the temporary-table stages, the result.
DBCRETURN DMPrepareQueryS(DBCHANDLE hMsgQueue, DBCHANDLE hCatalog, SQLSTATEMENT_S* Statement,
                          DMQUERYPLAN_S* Plan, DMQUERY_S* Query);
