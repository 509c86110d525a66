// Reading a base table through its key plans, one after the other (the
// alternatives of an OR): each plan's records that pass its filters, a
// record an earlier plan already delivered left out.
#pragma once

#include "lib/dbc/types.h"
#include "lib/sql/machine/machine.h"
#include "lib/sql/compiler/planner/planner.h"

namespace ks::sql::execution {

// The next record of `base` through its key plans: 0 a record, 100 none
// left, 2 still executing, negative an error (all through the queue). A
// table whose `positioned` cell is 0 starts again with its first plan.
DBCRETURN FetchWithKey(DBCHANDLE queue, PRUNUNIT unit, DMBASETABLE_S& base);

}  // namespace ks::sql::execution
