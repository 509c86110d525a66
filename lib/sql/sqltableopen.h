// Opening the tables of an execution: the privilege for the open mode is
// checked first, then the table is opened with the statement's options.
#pragma once

#include <string>

#include "lib/dbc/messages/types.h"
#include "lib/sql/execution/execunit.h"

namespace ks::sql {

// Opens every table of the statement's table list into its handle cell, in
// list order, and lists the handles in the unit; an entry without a cell
// (handle -1) is not opened. Stops at the first table refused or not
// opened. The queue's code.
DBCRETURN OpenTables(DBCHANDLE queue, SQLEXECUNIT_S& unit);
// The attribute string a table is opened with; empty, with "01004" and an
// error in the queue, when it does not fit the 4095 characters allowed.
std::string OpenAttributes(DBCHANDLE queue, const SQLSTATEMENT_S& statement,
                           const SQL_BASE_TABLE_S& table);

}  // namespace ks::sql
