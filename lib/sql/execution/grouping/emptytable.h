// Emptying a query's temporary tables before a pass, and standing on the
// first row of one.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/execution/grouping/passtable.h"

namespace ks::sql::execution {

// Empties the temporary table of `plan` and the DISTINCT tables of its set
// functions, so that a pass run again (a correlated subquery, for each
// outer row) starts from nothing. The queue's code.
DBCRETURN DeleteQueryPlanTable(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* plan,
                               const PassTable& table);

// Positions `table` on its first record in file order. The queue's code.
DBCRETURN FetchFirstQueryPlanRow(DBCHANDLE queue, const PassTable& table);

}  // namespace ks::sql::execution
