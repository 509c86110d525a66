// Opening the tables of an execution: the privilege for the open mode of
// every table of the request is checked first, then each statement's
// tables are opened with the statement's options when it runs.
#pragma once

#include <string>

#include "lib/dbc/messages/types.h"
#include "lib/sql/execution/execunit.h"

namespace ks::sql {

// Checks every table of the statement's table list that has a handle cell
// (an entry of handle -1 is not opened): its definition, and the user's
// privilege for its open mode (and for the deletes of positioned DELETEs).
// Stops at the first table refused. The queue's code.
DBCRETURN VerifyTables(DBCHANDLE queue, SQLEXECUNIT_S& unit);
// Opens the tables of statement `statement` of the request (from 1), those
// VerifyTables allowed, into their handle cells, in list order, and lists
// the handles in the unit. Stops at the first table not opened. The
// queue's code.
DBCRETURN OpenTables(DBCHANDLE queue, SQLEXECUNIT_S& unit, int statement);
// The attribute string a table is opened with; empty, with "01004" and an
// error in the queue, when it does not fit the 4095 characters allowed.
std::string OpenAttributes(DBCHANDLE queue, const SQLSTATEMENT_S& statement,
                           const SQL_BASE_TABLE_S& table);

}  // namespace ks::sql
