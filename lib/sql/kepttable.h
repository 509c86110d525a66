// Handles of a statement's tables kept open from one execution to the next.
//
// Read handles: opening a file through GnuCOBOL's handler costs several
// file opens and a sync on close, more than the lookup by key a prepared
// statement makes. A read handle is kept only when its file has not changed
// for a few seconds; it is taken again only when the file's status (size,
// modification and status-change times) is the one it had when kept, so
// that any change since, by this process or another, or a file replaced
// under the same name, makes the execution open the file anew.
//
// Write handles of a Micro Focus file written with autocommit off: the
// handle stays open until the session's transaction ends, so that its
// changes reach the disk once, when the handle closes. Until then another
// handle of the file would not see them: any other open of the same file
// in this process, and every CREATE or DROP TABLE, first closes the kept
// write handles of that file (or of every file).
#pragma once

#include <string_view>

#include "lib/dbc/types.h"
#include "lib/sql/execution/execunit.h"

namespace ks::sql {

// The handle kept for `table` when it was opened with `attributes` and its
// file has not changed since; else null, and a handle kept is closed.
DBCHANDLE TakeKeptTable(DBCHANDLE queue, SQL_BASE_TABLE_S& table, std::string_view attributes);

// Takes back `handle` when it is the one TakeKeptTable lent for `table`:
// true, and it is kept for the next execution as it was.
bool ReturnLentTable(SQL_BASE_TABLE_S& table, DBCHANDLE handle);

// Keeps `handle`, opened with `attributes`, for the next execution of
// `statement` in `session`: true when kept, false when the caller is to
// close it (a temporary table, a file changed in the last seconds, a table
// written with autocommit on or on a file of another type).
bool KeepTable(const SQL_SESSION_CONTEXT_S& session, const SQLSTATEMENT_S& statement,
               SQL_BASE_TABLE_S& table, DBCHANDLE handle, std::string_view attributes);

// Closes the handle kept for `table`, if any.
void CloseKeptTable(DBCHANDLE queue, SQL_BASE_TABLE_S& table);

// Closes the write handles kept for other tables on the file of `table`,
// before it is opened.
void EndKeptWritesOn(DBCHANDLE queue, const SQL_BASE_TABLE_S& table);
// Closes the write handles kept in `session` (the end of its transaction),
// or in every session when it is null. A handle lent to a running
// execution stays open.
void EndKeptWrites(DBCHANDLE queue, const SQL_SESSION_CONTEXT_S* session);

}  // namespace ks::sql
