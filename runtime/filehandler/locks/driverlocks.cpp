// Whether a driver's locking concurrency really locks, tested once per data source.
#include "runtime/filehandler/locks/driverlocks.h"

#include <string>

#include "lib/dbc/messages/msgqueue.h"
#include "runtime/filehandler/connection/connection.h"
#include "runtime/filehandler/connection/dialect.h"
#include "runtime/filehandler/connection/odbcstatement.h"
#include "runtime/filehandler/locks/locktext.h"
#include "runtime/filehandler/messages/errorlog.h"
#include "runtime/filehandler/settings/environment.h"
#include "runtime/filehandler/sql/sqltext.h"

namespace ks::fh {

namespace {

// How long the second connection waits for the lock: the shortest query
// time-out ODBC has (or the kind's session wait).
constexpr SQLULEN kTestWaitSeconds = 1;

// A connection of the test, outside any transaction the program has: what
// it took is rolled back when it goes.
class TestConnection {
  public:
    explicit TestConnection(FHCONNECT& connection) : hdbc_(MakeLockConnection(connection)) {
        if (hdbc_ != SQL_NULL_HDBC) {
            SQLSetConnectAttr(hdbc_, SQL_ATTR_AUTOCOMMIT,
                              reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        }
    }
    ~TestConnection() {
        if (statement_ != SQL_NULL_HSTMT) {
            SQLFreeHandle(SQL_HANDLE_STMT, statement_);
        }
        if (hdbc_ != SQL_NULL_HDBC) {
            SQLEndTran(SQL_HANDLE_DBC, hdbc_, SQL_ROLLBACK);
            SQLDisconnect(hdbc_);
            SQLFreeHandle(SQL_HANDLE_DBC, hdbc_);
        }
    }
    TestConnection(const TestConnection&) = delete;
    TestConnection& operator=(const TestConnection&) = delete;

    bool ok() const { return hdbc_ != SQL_NULL_HDBC; }
    SQLHSTMT statement() const { return statement_; }

    // Selects the row of `key` with the lock statement under the locking
    // concurrency, giving up after the test's wait; the cursor stays open.
    SQLRETURN Lock(FHFILE& file, std::span<FHVALUE> key) {
        SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, hdbc_, &statement_);
        if (!SQL_SUCCEEDED(rc)) {
            statement_ = SQL_NULL_HSTMT;
            PassOdbcDiagnostics(*file.env, SQL_HANDLE_DBC, hdbc_);
            return rc;
        }
        SQLSetStmtAttr(statement_, SQL_ATTR_CONCURRENCY,
                       reinterpret_cast<SQLPOINTER>(SQL_CONCUR_LOCK), 0);
        if (LockWaitOf(file.dbms_kind) == LockWait::kQueryTimeout) {
            SQLSetStmtAttr(statement_, SQL_ATTR_QUERY_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(kTestWaitSeconds), 0);
        } else {
            ExecuteSessionStatement(
                *file.connection, hdbc_,
                LockWaitStatement(file.dbms_kind, false, static_cast<long>(kTestWaitSeconds)));
        }
        std::string text = LockText(file, key);
        rc = SQLPrepare(statement_, OdbcText(text), static_cast<SQLINTEGER>(text.size()));
        if (SQL_SUCCEEDED(rc)) {
            BindKeyValues(file, statement_, 1, key);
            rc = SQLExecute(statement_);
        }
        return SQL_SUCCEEDED(rc) ? SQLFetch(statement_) : rc;
    }

  private:
    SQLHDBC hdbc_;
    SQLHSTMT statement_ = SQL_NULL_HSTMT;
};

// The answer of a failed lock: a lock time-out shows that the driver keeps
// a connection from a lock another holds.
DriverLocks FailedLock(FHFILE& file, SQLHSTMT statement) {
    if (statement != SQL_NULL_HSTMT && IsLockTimeout(file, SQL_HANDLE_STMT, statement)) {
        return DriverLocks::kHold;
    }
    if (statement != SQL_NULL_HSTMT) {
        PassOdbcDiagnostics(*file.env, SQL_HANDLE_STMT, statement);
    }
    return DriverLocks::kFailed;
}

}  // namespace

DriverLocks TestDriverLocks(FHFILE& file, std::span<FHVALUE> key) {
    TestConnection first(*file.connection);
    TestConnection second(*file.connection);
    if (!first.ok() || !second.ok()) {
        PassOdbcDiagnostics(*file.env, SQL_HANDLE_ENV, file.env->henv);
        return DriverLocks::kFailed;
    }
    // Another program may hold the row already: then the first waits.
    SQLRETURN rc = first.Lock(file, key);
    if (rc == SQL_NO_DATA) {
        return DriverLocks::kNoRow;
    }
    if (!SQL_SUCCEEDED(rc)) {
        return FailedLock(file, first.statement());
    }
    rc = second.Lock(file, key);
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) {
        return DriverLocks::kHoldNothing;
    }
    return FailedLock(file, second.statement());
}

TableResult CheckDriverLocks(DBCHANDLE queue, FHFILE& file, std::span<FHVALUE> key) {
    const std::string& source = file.connection->connection_string;
    auto known = file.env->driver_locks.find(source);
    if (known == file.env->driver_locks.end()) {
        DriverLocks answer = TestDriverLocks(file, key);
        if (answer == DriverLocks::kNoRow) {
            return kResultNoRow;
        }
        if (answer == DriverLocks::kFailed) {
            std::string reason = "Record locks on " + file.connection->dbms_name +
                                 " could not be tested on a second connection: table ";
            DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str(), file.name.table.c_str());
            return kResultFailed;
        }
        known = file.env->driver_locks.emplace(source, answer == DriverLocks::kHold).first;
    }
    if (!known->second) {
        std::string reason = "Record locks are not available on " + file.connection->dbms_name +
                             ": its driver takes the locking concurrency, but a second "
                             "connection takes the same record's lock as well; table ";
        DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, reason.c_str(), file.name.table.c_str());
        return kResultFailed;
    }
    return kResultOk;
}

}  // namespace ks::fh
