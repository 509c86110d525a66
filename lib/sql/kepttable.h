// Handles of tables kept open from one execution to the next, and from one
// statement to the next of a session.
//
// Read handles: opening a file through GnuCOBOL's handler costs several
// file opens and a sync on close, more than the lookup by key a statement
// makes. A statement keeps the read handles of its tables between its
// executions; when it ends, they go to its session, where a later statement
// reading the same table definition with the same open attributes takes
// them. A handle is taken again only when its file's status (size,
// modification and status-change times, device and file number; for a
// temporary file its number and count of changes) is the one read before
// the handle was opened, so that any change since, by this process or
// another, or a file replaced under the same name, makes the execution open
// the file anew. A D-ISAM file's handle reads through the ISAM library,
// which looks at the file's change counter at every call: every write of
// any process shows through it at once, and the status of the file's
// description (".idx"), with which data file lies under the name (its
// device and number: one renamed into place replaced it), tells only
// whether the files were replaced or the keys changed. A change within the clock tick of the
// modification time a status holds could leave it unchanged: a handle is kept only when its file
// was last changed a margin before that status was read (two seconds where the file system keeps
// whole seconds). The session's handles are closed when it ends and by every CREATE or DROP TABLE;
// a handle whose file changed is closed when next looked for.
//
// Write handles of a temporary file (INSERT, UPDATE, DELETE) go the way of
// read handles: every handle of such a file works on the one copy of its
// records in this process, at once seen by every other handle, and no other
// process reaches it or waits for a writers' turn. Such a handle is kept
// with the status its own writes left, and taken again while that stays.
//
// Write handles of a D-ISAM file go that way too, with autocommit on or
// off: the ISAM library writes each change to the file at once, where every
// other handle reads it through the file's change counter. Their record
// locks are released before they are kept, as their close released them.
//
// Write handles of a Micro Focus file written with autocommit off: the
// handle stays open until the session's transaction ends, so that its
// changes reach the disk once, when the handle closes. Until then another
// handle of the file would not see them: any other open of the same file
// in this process, and every CREATE or DROP TABLE, first closes the kept
// write handles of that file (or of every file). A write handle is not left
// to the session when its statement ends: GnuCOBOL's cache then holds more
// of the transaction unwritten, and a writer killed before its commit left a
// damaged file about twice as often. With autocommit on the handle is closed
// when its statement returns: GnuCOBOL's handler writes a file's changes
// out at its close alone (its COMMIT writes nothing).
//
// A child made by fork inherits the kept handles with its parent's memory,
// sharing their open files and locks with the parent, while its handle
// tables start empty: before its first statement it lets go of them with
// CloseKeptTables (whose closes there only report that; the files stay the
// parent's) and opens the files for itself. Kept, a handle would answer
// from what the parent had read, and its locks would not keep the two
// processes apart.
#pragma once

#include <cstddef>
#include <string_view>

#include "lib/dbc/messages/types.h"
#include "lib/sql/execution/execunit.h"

namespace ks::sql {

// The handle kept for `table` of `statement`, or one the session keeps for
// its definition, when it was opened with `attributes` and its file has
// not changed since; else null (a handle kept is closed), and the file's
// status is read for the handle the caller opens next.
DBCHANDLE TakeKeptTable(DBCHANDLE queue, const SQL_SESSION_CONTEXT_S& session,
                        const SQLSTATEMENT_S& statement, SQL_BASE_TABLE_S& table,
                        std::string_view attributes);

// Whether a handle the caller opens for `table` of `statement` is one that
// KeepTable keeps for later statements, as far as the table and statement
// tell: what the handle learns of its file may outlive the statement.
bool KeptForLaterStatements(const SQLSTATEMENT_S& statement, const SQL_BASE_TABLE_S& table);

// Takes back `handle` when it is the one TakeKeptTable lent for `table`:
// true, and it is kept for the next execution as it was.
bool ReturnLentTable(SQL_BASE_TABLE_S& table, DBCHANDLE handle);

// Keeps `handle`, opened with `attributes`, for the next execution of
// `statement` in `session`: true when kept, false when the caller is to
// close it (a table the statement makes for each execution, a file changed
// since or shortly before the open, a file written with autocommit on that
// is neither temporary nor D-ISAM, or written with autocommit off on a file
// neither Micro Focus, temporary nor D-ISAM).
bool KeepTable(const SQL_SESSION_CONTEXT_S& session, const SQLSTATEMENT_S& statement,
               SQL_BASE_TABLE_S& table, DBCHANDLE handle, std::string_view attributes);

// The statement of `table` ends: its kept read handle goes to the session
// that kept it (which closes its oldest handle past a few dozen); any
// other handle kept is closed.
void CloseKeptTable(DBCHANDLE queue, SQL_BASE_TABLE_S& table);

// Closes the write handles kept for other tables on the file of `table`,
// before it is opened.
void EndKeptWritesOn(DBCHANDLE queue, const SQL_BASE_TABLE_S& table);
// Closes the write handles kept in `session` (the end of its transaction),
// or in every session when it is null. A handle lent to a running
// execution stays open.
void EndKeptWrites(DBCHANDLE queue, const SQL_SESSION_CONTEXT_S* session);

// Closes every handle kept, read or write, of every statement and session
// (before CREATE or DROP TABLE). Handles lent to running executions stay.
void CloseKeptTables(DBCHANDLE queue);
// Closes the handles `session` keeps; it ends.
void EndKeptSession(DBCHANDLE queue, const SQL_SESSION_CONTEXT_S& session);

// The read handles `session` keeps between its statements, or with
// `writes` its write handles of temporary files.
std::size_t KeptSessionHandles(const SQL_SESSION_CONTEXT_S& session, bool writes = false);

}  // namespace ks::sql
