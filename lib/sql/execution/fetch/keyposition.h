// Reading a base table through its key plans, one after the other (the
// alternatives of an OR): each plan's records that pass its filters, a
// record an earlier plan already delivered left out.
#pragma once

#include <cstdint>

#include "lib/dbc/messages/types.h"
#include "lib/sql/machine/machine.h"
#include "lib/sql/planner/planner.h"

namespace ks::sql::execution {

// The next record of `base` through its key plans: 0 a record, 100 none
// left, 2 still executing, negative an error (all through the queue). A
// table whose `positioned` cell is 0 starts again with its first plan.
// `condition_follows`: the caller tests every record with the whole
// condition the plans come from, so a table read by one plan alone leaves
// its filters to that test instead of running them twice per record.
// `passed`: where that test is the caller's and it only counts the records
// (nothing left to test on them), a table read by one plan adds the
// records that follow one handed out with the same values of the plan's
// equal components to `*passed` instead of handing them out.
DBCRETURN FetchWithKey(DBCHANDLE queue, PRUNUNIT unit, DMBASETABLE_S& base,
                       bool condition_follows = false, std::int64_t* passed = nullptr);

}  // namespace ks::sql::execution
