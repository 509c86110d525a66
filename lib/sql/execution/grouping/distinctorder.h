// Rows of DISTINCT and ORDER BY passes, and of UNION members: each row of
// the source plan written into the temporary table, whose keys give the
// order the rows are read in.
#pragma once

#include "lib/base/imageset.h"
#include "lib/dbc/types.h"
#include "lib/sql/execution/grouping/passtable.h"

namespace ks::sql::execution {

// Writes the current row of `source` into `table`; with `drop_duplicates`
// a row equal to one already there (by key `key`) is not written. `seen`
// (may be null) holds the records of the rows written to `table` so far,
// so that a record written before is dropped without a search of the key.
// The queue's code.
DBCRETURN WriteQueryRow(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                        const DMQUERYPLAN_S* target, const PassTable& table, bool drop_duplicates,
                        int key, ImageSet* seen);

// The row of a DISTINCT or ORDER BY pass: duplicates are dropped when
// `target` is DISTINCT.
DBCRETURN DistinctOrderBy(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                          const DMQUERYPLAN_S* target, const PassTable& table, ImageSet* seen);

}  // namespace ks::sql::execution
