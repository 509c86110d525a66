// Record locks on every DBMS kind the file handler knows: the statement that
// takes a row's lock, the statements that set the wait for another's lock,
// and the diagnostics that report a lock not granted in time (the servers
// of SQL Server, Oracle and Informix are not at hand: their texts and
// diagnostics are checked here).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/filehandler/connection/connection.h"
#include "runtime/filehandler/connection/dialect.h"
#include "runtime/filehandler/locks/locktext.h"

namespace {

using ks::fh::DbmsKind;

// The table ITEMS of the columns ID (the row key) and NAME, on `kind`.
struct LockTable {
    ks::fh::FHCONNECT connection;
    ks::fh::FHFILE file;

    explicit LockTable(DbmsKind kind) {
        file.connection = &connection;
        file.dbms_kind = kind;
        file.name.table = "ITEMS";
        for (const char* column : {"ID", "NAME"}) {
            ks::fh::FHFIELD field;
            field.column = column;
            file.fields.push_back(field);
            file.type_infos.push_back(nullptr);
            file.c_types.push_back(SQL_C_CHAR);
        }
        file.row_key = {0};
    }
};

struct LockTextCase {
    DbmsKind kind;
    const char* text;
};

constexpr LockTextCase kLockTexts[] = {
    {DbmsKind::kSqlServer,
     "SELECT  TOP(1) \"ID\", \"NAME\" FROM \"ITEMS\" WITH (UPDLOCK)  WHERE \"ID\" = ?"},
    {DbmsKind::kInformix, "SELECT \"ID\", \"NAME\" FROM \"ITEMS\" WHERE \"ID\" = ? FOR UPDATE"},
    {DbmsKind::kOracle, "SELECT \"ID\", \"NAME\" FROM \"ITEMS\" WHERE \"ID\" = ? FOR UPDATE"},
    {DbmsKind::kMySql, "SELECT \"ID\", \"NAME\" FROM \"ITEMS\" WHERE \"ID\" = ? FOR UPDATE"},
    {DbmsKind::kPostgreSql, "SELECT \"ID\", \"NAME\" FROM \"ITEMS\" WHERE \"ID\" = ? FOR UPDATE"},
    // SQLite's lock is the write lock an UPDATE takes first.
    {DbmsKind::kSqlite, "SELECT \"ID\", \"NAME\" FROM \"ITEMS\" WHERE \"ID\" = ?"},
    // Another DBMS: the driver's locking concurrency, or no lock at all.
    {DbmsKind::kOther, "SELECT \"ID\", \"NAME\" FROM \"ITEMS\" WHERE \"ID\" = ?"},
};

TEST(LockDialect, EachKindSelectsTheRowWithItsLockClauses) {
    for (const LockTextCase& expected : kLockTexts) {
        LockTable table(expected.kind);
        std::vector<ks::fh::FHVALUE> key(1);
        EXPECT_EQ(ks::fh::LockText(table.file, key), expected.text)
            << static_cast<int>(expected.kind);
    }
    // A NULL key value is tested with IS NULL.
    LockTable table(DbmsKind::kOracle);
    std::vector<ks::fh::FHVALUE> key(1);
    key[0].indicator = SQL_NULL_DATA;
    EXPECT_EQ(ks::fh::LockText(table.file, key),
              "SELECT \"ID\", \"NAME\" FROM \"ITEMS\" WHERE \"ID\" IS NULL FOR UPDATE");
}

TEST(LockDialect, OnlyAKindOfNoKnownClauseAsksForLockingConcurrency) {
    EXPECT_TRUE(ks::fh::LockClausesOf(DbmsKind::kOther).locking_concurrency);
    EXPECT_TRUE(ks::fh::LockClausesOf(DbmsKind::kSqlite).database_write_lock);
    for (DbmsKind kind : {DbmsKind::kSqlServer, DbmsKind::kInformix, DbmsKind::kOracle,
                          DbmsKind::kMySql, DbmsKind::kPostgreSql}) {
        EXPECT_FALSE(ks::fh::LockClausesOf(kind).locking_concurrency) << static_cast<int>(kind);
        EXPECT_FALSE(ks::fh::LockClausesOf(kind).database_write_lock) << static_cast<int>(kind);
    }
}

TEST(LockDialect, WaitIsTheSessionsOnInformixAndMySqlElseTheQueryTimeOut) {
    using ks::fh::LockWait;
    EXPECT_EQ(ks::fh::LockWaitOf(DbmsKind::kInformix), LockWait::kInformixLockMode);
    EXPECT_EQ(ks::fh::LockWaitOf(DbmsKind::kMySql), LockWait::kMySqlSession);
    for (DbmsKind kind : {DbmsKind::kSqlServer, DbmsKind::kOracle, DbmsKind::kPostgreSql,
                          DbmsKind::kSqlite, DbmsKind::kOther}) {
        EXPECT_EQ(ks::fh::LockWaitOf(kind), LockWait::kQueryTimeout) << static_cast<int>(kind);
    }
    EXPECT_EQ(ks::fh::LockWaitStatement(DbmsKind::kInformix, true, 0), "SET LOCK MODE TO WAIT");
    EXPECT_EQ(ks::fh::LockWaitStatement(DbmsKind::kInformix, false, 1),
              "SET LOCK MODE TO NOT WAIT");
    EXPECT_EQ(ks::fh::LockWaitStatement(DbmsKind::kMySql, true, 0),
              "SET innodb_lock_wait_timeout = DEFAULT");
    EXPECT_EQ(ks::fh::LockWaitStatement(DbmsKind::kMySql, false, 3),
              "SET innodb_lock_wait_timeout = 3");
}

struct DiagnosticCase {
    DbmsKind kind;
    const char* state;
    long native;
    bool timeout;
};

constexpr DiagnosticCase kDiagnostics[] = {
    // Informix: only -244 with HY000; its query time-out is no lock's.
    {DbmsKind::kInformix, "HY000", -244, true},
    {DbmsKind::kInformix, "HYT00", 0, false},
    {DbmsKind::kInformix, "HY000", -243, false},
    {DbmsKind::kInformix, "S1000", -244, false},
    // MySQL and MariaDB: 1205 (and NOWAIT's 3572), never HYT00.
    {DbmsKind::kMySql, "HY000", 1205, true},
    {DbmsKind::kMySql, "HY000", 3572, true},
    {DbmsKind::kMySql, "HYT00", 0, false},
    {DbmsKind::kMySql, "HYT00", 1205, true},
    {DbmsKind::kMySql, "23000", 1062, false},
    // SQL Server and Oracle: the query time-out.
    {DbmsKind::kSqlServer, "HYT00", 0, true},
    {DbmsKind::kSqlServer, "HYT01", 0, true},
    {DbmsKind::kSqlServer, "HY000", 1222, false},
    {DbmsKind::kOracle, "HYT00", 0, true},
    {DbmsKind::kOracle, "HY000", 54, false},
    {DbmsKind::kOther, "HYT00", 0, true},
    {DbmsKind::kOther, "40001", 0, false},
    // PostgreSQL: lock not available, or the statement the time-out cancelled.
    {DbmsKind::kPostgreSql, "55P03", 0, true},
    {DbmsKind::kPostgreSql, "57014", 0, true},
    {DbmsKind::kPostgreSql, "HYT00", 0, true},
    {DbmsKind::kPostgreSql, "40P01", 0, false},
    // SQLite: busy or locked.
    {DbmsKind::kSqlite, "HY000", 5, true},
    {DbmsKind::kSqlite, "HY000", 6, true},
    {DbmsKind::kSqlite, "HY000", 19, false},
};

TEST(LockDialect, RecognisesEachKindsLockTimeOut) {
    for (const DiagnosticCase& diagnostic : kDiagnostics) {
        EXPECT_EQ(
            ks::fh::IsLockTimeoutDiagnostic(diagnostic.kind, diagnostic.state, diagnostic.native),
            diagnostic.timeout)
            << static_cast<int>(diagnostic.kind) << " " << diagnostic.state << " "
            << diagnostic.native;
    }
}

}  // namespace
