// The tables of one execution of a statement: every table the statement's
// plans read or write opened into its handle cell of the run unit, and the
// column references of a query bound to the values of the open tables.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::execution {

// Creates the files of the statement's temporary tables, then opens every
// table of its table list with its mode; on the first failure closes what
// it opened and deletes what it created. The queue's code.
DBCRETURN OpenStatementTables(DBCHANDLE queue, SQLSTATEMENT_S* statement, PRUNUNIT unit);
// Closes the tables OpenStatementTables opened, clears their cells and
// deletes the files of the temporary ones.
void CloseStatementTables(DBCHANDLE queue, SQLSTATEMENT_S* statement, PRUNUNIT unit);
// Points the value cell of every column reference of `plan` at the bound
// value of its column in the open table.
DBCRETURN BindColumnReferences(DBCHANDLE queue, const DMQUERYPLAN_S* plan, PRUNUNIT unit);

}  // namespace ks::sql::execution
