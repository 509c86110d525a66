// Reading a base table through its row index: the first read of an
// execution reads the table in full into an index of its rows by one
// column; each start then finds the rows whose column equals the value of
// the table's equality, and hands them out as the table's current rows.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/planner/planner.h"
#include "lib/sql/planner/rowindex.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::execution {

// Whether `base` is read through its row index, which the first call of an
// execution makes; false when it has none or the column's values cannot be
// ordered (it is then read as without one), and on error. A table its key
// plans read as well is read by key at first: each start of it earns the
// index records, and once they are enough for a step the table is read on
// into the index; the start after its last record goes through the index.
bool UsesRowIndex(DBCHANDLE queue, PRUNUNIT unit, const DMBASETABLE_S& base);
// The next row of `base` whose column equals the value, as FetchWithKey
// answers: 0 a row, 100 none left, negative an error. A table whose
// `positioned` cell is 0 starts with the value anew.
DBCRETURN FetchWithRowIndex(DBCHANDLE queue, PRUNUNIT unit, const DMBASETABLE_S& base);
// Whether `base`, started through its row index in this run, has handed
// out every row of its value: the next FetchWithRowIndex would answer 100.
bool RowIndexSpent(DBCHANDLE queue, PRUNUNIT unit, const DMBASETABLE_S& base);
// The WHERE predicate that the current row of `base`, handed out by its
// row index in this run, passes by the index's own comparison (its column
// equals the value it was found by); null when there is none.
const DMPREDICATE_S* RowIndexMatched(const DMBASETABLE_S& base, PRUNUNIT unit);

}  // namespace ks::sql::execution
