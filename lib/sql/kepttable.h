// Read handles of a statement's tables kept open from one execution to the
// next: opening a file through GnuCOBOL's handler costs several file opens
// and a sync on close, more than the lookup by key a prepared statement
// makes. A handle is kept only for reading, and only when its file has not
// changed for a few seconds; it is taken again only when the file's status
// (size, modification and status-change times) is the one it had when kept,
// so that any change since, by this process or another, or a file replaced
// under the same name, makes the execution open the file anew.
#pragma once

#include <string_view>

#include "lib/dbc/types.h"
#include "lib/sql/execution/execunit.h"

namespace ks::sql {

// The handle kept for `table` when it was opened with `attributes` and its
// file has not changed since; else null, and a handle kept is closed.
DBCHANDLE TakeKeptTable(DBCHANDLE queue, SQL_BASE_TABLE_S& table, std::string_view attributes);

// Keeps `handle`, opened with `attributes`, for the next execution of
// `statement`: true when kept, false when the caller is to close it (a table
// opened for writing, a temporary table, a file changed in the last seconds).
bool KeepTable(const SQLSTATEMENT_S& statement, SQL_BASE_TABLE_S& table, DBCHANDLE handle,
               std::string_view attributes);

// Closes the handle kept for `table`, if any.
void CloseKeptTable(DBCHANDLE queue, SQL_BASE_TABLE_S& table);

}  // namespace ks::sql
