// What a DBMS kind (lib/odbc/dbmskind.h) changes on its connections: the
// clauses of reads and locks, and the session statements run once on every
// new connection.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "lib/odbc/dbmskind.h"

namespace ks::fh {

using odbc::DbmsKind;

// True when the kind ends a query with " LIMIT n" (PostgreSQL, MySQL,
// SQLite).
bool HasLimitClause(DbmsKind kind);
// True when the kind's locking reads can skip rows another holds
// (FOR UPDATE SKIP LOCKED: PostgreSQL 9.5, MariaDB 10.6, MySQL 8).
bool SkipsLockedRows(DbmsKind kind);

// The statements a new connection of the kind runs first, in order.
std::span<const std::string_view> SessionStatements(DbmsKind kind);
// The statements the data connection (which reads) runs after those.
std::span<const std::string_view> ReadSessionStatements(DbmsKind kind);

// How a record lock is taken: the row selected once more with the kind's
// update lock, its transaction left open.
struct LockClauses {
    std::string_view after_select;  // SQL Server: " TOP(1) "
    std::string_view after_table;   // SQL Server: " WITH (UPDLOCK) "
    std::string_view at_end;        // " FOR UPDATE"
    // The statement asks the driver for SQL_CONCUR_LOCK (a DBMS of no
    // known clause: the driver takes the lock, or there is none).
    bool locking_concurrency = false;
    // SQLite has no row locks: the lock is the database's write lock, taken
    // by an UPDATE that leaves the row as it is.
    bool database_write_lock = false;
};
LockClauses LockClausesOf(DbmsKind kind);

// How the wait for another's lock is set: the statement's query time-out,
// or a setting of the session (Informix's lock mode, MySQL's
// innodb_lock_wait_timeout) run on the connection when it changes.
enum class LockWait { kQueryTimeout, kInformixLockMode, kMySqlSession };
LockWait LockWaitOf(DbmsKind kind);
// The statement that sets the session's wait: to wait for as long as it
// takes (`wait`), else `seconds` (Informix: not at all).
std::string LockWaitStatement(DbmsKind kind, bool wait, long seconds);

// True when a diagnostic record (SQLSTATE and native error) reports that
// the DBMS could not grant a lock in time: Informix -244 with "HY000",
// MySQL 1205 (and 3572, NOWAIT), PostgreSQL 55P03 and 57014 (the query
// time-out cancelled the statement), SQLite's busy and locked (5, 6);
// "HYT..." (a query time-out) on every kind but Informix and MySQL, whose
// drivers report other waits so.
bool IsLockTimeoutDiagnostic(DbmsKind kind, std::string_view state, long native);

}  // namespace ks::fh
