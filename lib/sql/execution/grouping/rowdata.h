// A row of a query written into a temporary table's record buffer.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/execution/grouping/passtable.h"

namespace ks::sql::execution {

// Clears the record buffer of `table`, then puts the current value of every
// result column of `source` into the table's column of the same number.
// Columns of `target` that hold a set function's value are left to the set
// functions. The queue's code.
DBCRETURN PutRowData(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                     const DMQUERYPLAN_S* target, const PassTable& table);

// `value` as a temporary table keeps it: a value of no row (type 100) as
// null, a negative zero as zero, so that equal numbers have equal bytes in
// a key. `scratch` holds the value when it changes.
const DBCVALUE* StoredForm(const DBCVALUE* value, DBCVALUE& scratch);
// Puts the current value of every result column of `source` whose column
// of `target` (null beyond its columns) is `wanted` into the column of the
// same number of `table`. The queue's code.
DBCRETURN PutSourceColumns(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* source,
                           const DMQUERYPLAN_S* target, const PassTable& table,
                           bool (*wanted)(const RESULTCOLUMN* own));
// Whether PutSourceColumns would put any column.
bool AnySourceColumn(const DMQUERYPLAN_S* source, const DMQUERYPLAN_S* target,
                     const PassTable& table, bool (*wanted)(const RESULTCOLUMN* own));

// The current value of result column `number` of `plan` in its stored
// form; null on error.
const DBCVALUE* ColumnValue(DBCHANDLE queue, PRUNUNIT unit, const DMQUERYPLAN_S* plan, int number,
                            DBCVALUE& scratch);

}  // namespace ks::sql::execution
