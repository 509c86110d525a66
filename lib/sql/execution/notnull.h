// Columns declared NOT NULL: a row that would leave one of them NULL is
// refused with "23000" and the column's name before it is written, never
// stored with the field's empty value. A column whose field holds no NULL
// (declared nullable, or nullable by the catalog's default) stores NULL as
// its empty value with the warning "01000" naming it, once a statement.
#pragma once

#include <vector>

#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"

namespace ks::sql::execution {

// Puts `value` into column `icolumn` of the current record of `table`
// (described by `definition`); false with the queue's error.
// `omitted`: an INSERT left the column out, which takes its field's empty
// value without a warning.
bool PutColumnValue(DBCHANDLE queue, DBCHANDLE table, const DSTABLE_S* definition, int icolumn,
                    const DBCVALUE& value, bool omitted = false);

// Whether a row whose `values` have the values `image` (from entry 1)
// leaves no column declared NOT NULL NULL; else "23000" for the first, before
// anything is written or warned of.
bool TakesEveryNull(DBCHANDLE queue, const DSTABLE_S* definition,
                    const std::vector<const DMINSERTVALUE_S*>& values, const DBCVALUE* image);

// Whether an INSERT of `values` gives every column declared NOT NULL a
// value; else "23000" for the first it leaves out.
bool CoversNotNullColumns(DBCHANDLE queue, const DSTABLE_S* definition,
                          const std::vector<const DMINSERTVALUE_S*>& values);

}  // namespace ks::sql::execution
