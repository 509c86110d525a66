// Rows of a UNION member written into the union's temporary table.
#pragma once

#include "lib/base/containers/imageset.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/execution/grouping/distinctorder.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::execution {

// Writes the current row of `source` into the temporary table of `target`;
// with `all` 0 a row equal to one already there is dropped. `seen` holds
// the records the members wrote without ALL so far; `keeper` (may be null)
// may keep a new row instead of the table. The queue's code.
DBCRETURN InsertUnionRow(DBCHANDLE queue, PRUNUNIT unit, DMQUERYPLAN_S* source,
                         DMQUERYPLAN_S* target, int all, ImageSet& seen,
                         RowKeeper* keeper = nullptr);

// The number (from 1) of the last member of `querylist` (DMUNIONQUERY_S*)
// joined by UNION without ALL (0: none). UNIONs group from the left, so
// every member up to and including that one loses its duplicates, the
// first member among them: member m takes `all` 0 when m is at most this
// number, else 1; the members after it keep every row.
int LastDistinctUnionMember(KSLIST querylist);

}  // namespace ks::sql::execution
