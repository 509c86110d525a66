// Record locks: the row selected once more with a statement that takes the DBMS's update lock.
#include "runtime/filehandler/locks/recordlocks.h"

#include <memory>
#include <string>

#include "lib/dbc/messages/msgqueue.h"
#include "runtime/filehandler/connection/connection.h"
#include "runtime/filehandler/connection/dialect.h"
#include "runtime/filehandler/conversion/fieldvalues.h"
#include "runtime/filehandler/cursor/cursor.h"
#include "runtime/filehandler/locks/driverlocks.h"
#include "runtime/filehandler/locks/locktext.h"
#include "runtime/filehandler/messages/errorlog.h"
#include "runtime/filehandler/settings/environment.h"

namespace ks::fh {

namespace {

SQLPOINTER Value(SQLULEN value) {
    return reinterpret_cast<SQLPOINTER>(value);
}

// Kinds whose locks are row locks another program's lock test can see.
// True when the driver takes SQL_CONCUR_LOCK on a statement of `hdbc` as
// asked (not changed to another concurrency, 01S02).
bool TakesLockingConcurrency(FHFILE& file, SQLHDBC hdbc) {
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &statement))) {
        PassOdbcDiagnostics(*file.env, SQL_HANDLE_DBC, hdbc);
        return false;
    }
    bool taken =
        SQLSetStmtAttr(statement, SQL_ATTR_CONCURRENCY, Value(SQL_CONCUR_LOCK), 0) == SQL_SUCCESS;
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return taken;
}

bool HasRowLocks(const FHFILE& file) {
    const LockClauses clauses = LockClausesOf(file.dbms_kind);
    return !clauses.locking_concurrency && !clauses.database_write_lock;
}

}  // namespace

SQLHDBC LockConnection(FHFILE& file) {
    FHCONNECT& connection = *file.connection;
    if (connection.lock == SQL_NULL_HDBC) {
        connection.lock = MakeLockConnection(connection);
        if (connection.lock == SQL_NULL_HDBC) {
            PassOdbcDiagnostics(*file.env, SQL_HANDLE_ENV, file.env->henv);
        }
    }
    return connection.lock;
}

void SetLockWait(FHFILE& file, SQLHDBC hdbc, long& session_wait, SQLHSTMT statement, bool wait) {
    SQLULEN timeout = wait ? 0 : static_cast<SQLULEN>(file.env->settings.lock_timeout);
    if (LockWaitOf(file.dbms_kind) != LockWait::kQueryTimeout) {
        // The wait for row locks is the session's; set when it changes.
        if (session_wait != static_cast<long>(timeout)) {
            if (ExecuteSessionStatement(
                    *file.connection, hdbc,
                    LockWaitStatement(file.dbms_kind, wait, static_cast<long>(timeout)))) {
                session_wait = static_cast<long>(timeout);
            }
        }
        return;
    }
    // Elsewhere a statement waiting longer than the time-out is cancelled
    // (PostgreSQL: SQLSTATE 57014, taken as the lock time-out).
    SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT, Value(timeout), 0);
}

FHLOCK* CreateLock(DBCHANDLE queue, FHFILE& file, bool locking) {
    if (TableCursor(queue, file) == nullptr) {
        return nullptr;
    }
    auto lock = std::make_unique<FHLOCK>();
    lock->file = &file;
    lock->locking = locking;
    // A lock shares the lock connection where the connection is shared;
    // else it has a connection of its own, as the lock test always has.
    // SQLite's locks are one, the database's write lock: they share.
    if (locking &&
        (file.connection->share != 0 || LockClausesOf(file.dbms_kind).database_write_lock)) {
        lock->hdbc = LockConnection(file);
    } else {
        lock->hdbc = MakeLockConnection(*file.connection);
        lock->own_connection = true;
        if (lock->hdbc != SQL_NULL_HDBC && !locking) {
            SQLSetConnectAttr(lock->hdbc, SQL_ATTR_AUTOCOMMIT, Value(SQL_AUTOCOMMIT_ON), 0);
        }
    }
    if (lock->hdbc == SQL_NULL_HDBC) {
        PassOdbcDiagnostics(*file.env, SQL_HANDLE_ENV, file.env->henv);
        return nullptr;
    }
    if (locking && LockClausesOf(file.dbms_kind).locking_concurrency &&
        !TakesLockingConcurrency(file, lock->hdbc)) {
        // No lock statement is known here: a lock that would hold nothing
        // is refused, never reported as taken.
        WriteLogLine(file.env->settings,
                     "Record locks are not available on " + file.connection->dbms_name +
                         ": its driver takes no locking concurrency and no lock statement is "
                         "known; table ",
                     file.name.table);
        SQLHDBC own = lock->own_connection ? lock->hdbc : SQL_NULL_HDBC;
        lock.reset();
        if (own != SQL_NULL_HDBC) {
            SQLDisconnect(own);
            SQLFreeHandle(SQL_HANDLE_DBC, own);
        }
        return nullptr;
    }
    return lock.release();
}

TableResult LockRow(DBCHANDLE queue, FHLOCK& lock, KSBYTE_T* record, bool wait) {
    FHFILE& file = *lock.file;
    if (!lock.locking && !HasRowLocks(file)) {
        return kResultOk;  // without row locks another program's lock shows on writing only
    }
    if (!lock.locking && lock.probe.Free(file, lock.hdbc, lock.statements, record)) {
        return kResultOk;
    }
    std::vector<FHVALUE> key;
    if (!RowKeyValues(file, record, key)) {
        return kResultFailed;
    }
    long& session_wait = lock.own_connection ? lock.lock_wait : file.cursor->lock_wait;
    const LockClauses clauses = LockClausesOf(file.dbms_kind);
    // The driver's word that it locks is tested before it is trusted.
    TableResult trusted = kResultOk;
    if (lock.locking && clauses.locking_concurrency) {
        trusted = CheckDriverLocks(queue, file, key);
        if (trusted != kResultOk && trusted != kResultNoRow) {
            return trusted;
        }
    }
    SQLRETURN rc = SQL_SUCCESS;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (lock.locking && clauses.database_write_lock && !file.row_key.empty()) {
        statement = lock.statements.Get(*file.env, lock.hdbc, WriteLockText(file, key));
        if (statement == SQL_NULL_HSTMT) {
            return kResultOdbcFailed;
        }
        BindKeyValues(file, statement, 1, key);
        SetLockWait(file, lock.hdbc, session_wait, statement, wait);
        rc = SQLExecute(statement);
    }
    // The text follows the NULL pattern of this row's key.
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) {
        statement = lock.statements.Get(*file.env, lock.hdbc, LockText(file, key),
                                        lock.locking && clauses.locking_concurrency);
        if (statement == SQL_NULL_HSTMT) {
            return kResultOdbcFailed;
        }
        BindKeyValues(file, statement, 1, key);
        SetLockWait(file, lock.hdbc, session_wait, statement, wait);
        rc = SQLExecute(statement);
        if (SQL_SUCCEEDED(rc)) {
            rc = SQLFetch(statement);
        }
    }
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        if (IsLockTimeout(file, SQL_HANDLE_STMT, statement)) {
            SQLFreeStmt(statement, SQL_CLOSE);
            if (!lock.own_connection && file.dbms_kind == DbmsKind::kPostgreSql) {
                // PostgreSQL refuses every further statement of a failed
                // transaction; the program's other locks end with it.
                SQLEndTran(SQL_HANDLE_DBC, lock.hdbc, SQL_ROLLBACK);
            }
            return kResultLockConflict;
        }
        PassOdbcDiagnostics(*file.env, SQL_HANDLE_STMT, statement);
        SQLFreeStmt(statement, SQL_CLOSE);
        return kResultOdbcFailed;
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    if (file.dbms_kind == DbmsKind::kSqlite && !(lock.locking && rc != SQL_NO_DATA)) {
        // A read transaction left open would only keep this connection on
        // a snapshot that another program's commit makes stale, and its
        // next change could then never be written.
        SQLEndTran(SQL_HANDLE_DBC, lock.hdbc, SQL_COMMIT);
    }
    if (rc == SQL_NO_DATA) {
        return kResultNoRow;
    }
    if (trusted == kResultNoRow) {
        // The row came after the test looked for it: tested on it now.
        trusted = CheckDriverLocks(queue, file, key);
        if (trusted != kResultOk) {
            SQLEndTran(SQL_HANDLE_DBC, lock.hdbc, SQL_ROLLBACK);
            if (trusted == kResultNoRow) {
                std::string reason = "Record locks on " + file.connection->dbms_name +
                                     " could not be tested: the record came and went; table ";
                DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str(),
                                file.name.table.c_str());
            }
            return kResultFailed;
        }
    }
    lock.row.assign(record, record + file.record_length);
    lock.holds = lock.locking;
    return kResultOk;
}

void ReleaseLock(FHLOCK* lock) {
    if (lock == nullptr) {
        return;
    }
    lock->statements.CloseAll();
    if (lock->holds) {
        SQLEndTran(SQL_HANDLE_DBC, lock->hdbc, SQL_COMMIT);
    }
    lock->holds = false;
}

void FreeLock(FHLOCK* lock) {
    if (lock == nullptr) {
        return;
    }
    ReleaseLock(lock);
    SQLHDBC own = lock->own_connection ? lock->hdbc : SQL_NULL_HDBC;
    delete lock;  // its statements first
    if (own != SQL_NULL_HDBC) {
        SQLEndTran(SQL_HANDLE_DBC, own, SQL_COMMIT);
        SQLDisconnect(own);
        SQLFreeHandle(SQL_HANDLE_DBC, own);
    }
}

bool LocksRecord(FHFILE& file, const FHLOCK& lock, const KSBYTE_T* record) {
    return lock.row.size() == file.record_length &&
           RowIdentity(file, lock.row.data()) == RowIdentity(file, record);
}

}  // namespace ks::fh
