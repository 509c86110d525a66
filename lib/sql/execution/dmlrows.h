// The row loops of the searched DELETE and UPDATE and of INSERT: what a DML
// statement does to its table in one execution, with the rows it touched.
// A row is touched only when the statement's condition is TRUE for it.
#pragma once

#include "lib/dbc/types.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::execution {

// Each returns the rows deleted, updated or inserted; an error stops the
// loop and stays in the queue, the rows counted so far are returned. With
// `autocommit` the table's locks are released at the end.
long DeleteRows(DBCHANDLE queue, PRUNUNIT unit, const DMDELETEPLAN_S& plan, bool autocommit);
long UpdateRows(DBCHANDLE queue, PRUNUNIT unit, const DMUPDATEPLAN_S& plan, bool autocommit);
// An INSERT whose query reads the target table reads all its rows before
// the first insert, so the statement never reads its own rows.
long InsertRows(DBCHANDLE queue, PRUNUNIT unit, const DMINSERTPLAN_S& plan);

}  // namespace ks::sql::execution
