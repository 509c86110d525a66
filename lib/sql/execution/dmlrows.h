// The row loops of the searched DELETE and UPDATE and of INSERT: what a DML
// statement does to its table in one execution, with the rows it touched.
// A row is touched only when the statement's condition is TRUE for it.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/execution/tableevents.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::execution {

// Each returns the rows deleted, updated or inserted; an error stops the
// loop and stays in the queue, the rows counted so far are returned. With
// `autocommit` the table is committed at the end. The table events go to
// `events` (may be null): delete before each delete, insert after each
// insert, before and after update around each update.
long DeleteRows(DBCHANDLE queue, PRUNUNIT unit, const DMDELETEPLAN_S& plan, bool autocommit,
                EVENTENV* events = nullptr);
long UpdateRows(DBCHANDLE queue, PRUNUNIT unit, const DMUPDATEPLAN_S& plan, bool autocommit,
                EVENTENV* events = nullptr);
// An INSERT whose query reads the target table reads all its rows before
// the first insert, so the statement never reads its own rows.
long InsertRows(DBCHANDLE queue, PRUNUNIT unit, const DMINSERTPLAN_S& plan,
                EVENTENV* events = nullptr);

// The positioned forms: the record `table` (described by `definition`)
// stands on is deleted, or gets the SET values (evaluated in `unit`) and is
// rewritten. True when done.
bool DeleteCurrentRow(DBCHANDLE queue, DBCHANDLE table);
bool UpdateCurrentRow(DBCHANDLE queue, PRUNUNIT unit, DBCHANDLE table, const DSTABLE_S* definition,
                      const DMUPDATEPLAN_S& plan);

}  // namespace ks::sql::execution
