// Rows of a UNION member written into the union's temporary table.
#pragma once

#include "lib/dbc/types.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::execution {

// Writes the current row of `source` into the temporary table of `target`;
// with `all` 0 a row equal to one already there is dropped. The queue's
// code.
DBCRETURN InsertUnionRow(DBCHANDLE queue, PRUNUNIT unit, DMQUERYPLAN_S* source,
                         DMQUERYPLAN_S* target, int all);

}  // namespace ks::sql::execution
