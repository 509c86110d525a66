// The column references of a query bound to the values of the tables an
// execution opened (OpenTables, lib/sql/sqltableopen.h).
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::execution {

// Points the value cell of every column reference of `plan` at the bound
// value of its column in the open table.
DBCRETURN BindColumnReferences(DBCHANDLE queue, const DMQUERYPLAN_S* plan, PRUNUNIT unit);

}  // namespace ks::sql::execution
