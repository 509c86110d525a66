// Results of an execution: allocated zeroed on the execution unit's heap,
// with the table of a query's current row.
#pragma once

#include "lib/base/memory/heap.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/execution/execunit.h"

namespace ks::sql::execution {

// A result of `type` in state 1, all else zero; null when memory runs out
// ("HY001" in the queue).
SQLRESULT_S* NewResult(DBCHANDLE queue, SQLEXECUNIT_S& unit, int type);
// The table of the query's visible columns: their descriptions and
// columns + 1 values, allocated from `heap`; null when memory runs out.
SQLRESULTTABLE_S* CreateResultTable(DBCHANDLE queue, KSHEAP heap, const DMQUERYPLAN_S& query);

}  // namespace ks::sql::execution
