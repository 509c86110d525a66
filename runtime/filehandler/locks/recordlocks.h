// Record locks: the row selected once more with a statement that takes the
// DBMS's update lock (FOR UPDATE on PostgreSQL, MySQL/MariaDB, Oracle and
// Informix, WITH (UPDLOCK) on SQL Server; another DBMS needs a driver that
// takes SQL_CONCUR_LOCK and whose locks pass driverlocks.h's test, else a
// lock is refused), given up after TLM_LOCK_TIMEOUT seconds unless the
// program waits, its transaction left open; ending that transaction
// releases it. A lock shares the lock connection of a shared connection,
// else it has one of its own. The lock test runs the same statement on a
// connection of its own in autocommit, so that it holds nothing; records
// read in key order it tests a block at a time (lockprobe.h). SQLite has no row locks: its lock is the
// database's write lock (an UPDATE that leaves the row as it is), which
// keeps every other writer waiting while it lasts.
#pragma once

#include <vector>

#include "lib/dbc/messages/types.h"
#include "runtime/filehandler/locks/lockprobe.h"
#include "runtime/filehandler/sql/sqltext.h"
#include "runtime/filehandler/tables/table.h"
#include "runtime/filehandler/tables/tablecodes.h"

namespace ks::fh {

struct FHLOCK {
    FHFILE* file = nullptr;
    bool locking = true;
    SQLHDBC hdbc = SQL_NULL_HDBC;  // the shared lock connection, or its own
    bool own_connection = false;
    StatementStore statements;
    std::vector<KSBYTE_T> row;  // the record area as locked
    bool holds = false;
    long lock_wait = -1;  // MySQL: the own connection's lock wait in seconds, -1 unknown
    LockProbe probe;      // the lock test's blocks of free rows
};

// The lock connection of the table's connection, made when missing.
SQLHDBC LockConnection(FHFILE& file);

FHLOCK* CreateLock(DBCHANDLE queue, FHFILE& file, bool locking);
TableResult LockRow(DBCHANDLE queue, FHLOCK& lock, KSBYTE_T* record, bool wait);
void ReleaseLock(FHLOCK* lock);
void FreeLock(FHLOCK* lock);
bool LocksRecord(FHFILE& file, const FHLOCK& lock, const KSBYTE_T* record);

// Prepares the DBMS for the next locking or changing statement on `hdbc`:
// wait for a conflicting lock or give up after the lock time-out. MySQL
// keeps the wait per session: `session_wait` remembers the one set there.
void SetLockWait(FHFILE& file, SQLHDBC hdbc, long& session_wait, SQLHSTMT statement, bool wait);

}  // namespace ks::fh
