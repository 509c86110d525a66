// Connections of the client layer to the test databases, and a direct ODBC
// connection beside them that says what the driver itself answers.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "generator/client/dbsclient.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/odbc/odbcapi.h"
#include "tests/support/databases/test_databases.h"
#include "tests/support/queue_records.h"

namespace ks::test {

// A table name no other test program of the run uses.
inline std::string UniqueTableName() {
    static const unsigned run = std::random_device{}();
    static std::atomic<int> counter{0};
    return "kst" + std::to_string(run % 1000000) + "_" + std::to_string(++counter);
}

// The records of the queue as "STATE:code" joined with blanks.
inline std::string StatesAndCodes(DBCHANDLE queue) {
    std::string out;
    for (const QueueRecord& r : DrainQueue(queue)) {
        out += (out.empty() ? "" : " ") + r.state + ":" + std::to_string(r.code);
    }
    return out;
}

// A test over each database of the run. SQLite gets a new file per test.
class DatabaseTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        TestDatabase db = FindTestDatabase(GetParam());
        if (db.connection.empty()) {
            GTEST_SKIP() << db.why;
        }
        connection_ = db.connection;
        if (IsSqlite()) {
            connection_ += ";Database=" + HostPath(scratch_.File("test.db"));
        }
    }
    void TearDown() override {
        for (auto it = statements_.rbegin(); it != statements_.rend(); ++it) {
            DBSFreeStatementS(queue_, *it);
        }
        for (const std::string& table : tables_) {
            Exec("DROP TABLE " + table);
        }
        if (conn_ != nullptr) {
            DBSDisconnectS(queue_, conn_);
        }
    }

    bool IsSqlite() const { return std::string(GetParam()) == "sqlite"; }
    bool IsPostgres() const { return std::string(GetParam()) == "postgresql"; }
    bool IsMariaDB() const { return std::string(GetParam()) == "mariadb"; }

    // The layer's connection, made once per test.
    PDBSCONNECTION_S Conn() {
        if (conn_ == nullptr) {
            conn_ = DBSConnectS(queue_, "", 0, connection_.c_str(), DBC_NTS, nullptr, 0);
            EXPECT_NE(conn_, nullptr) << StatesAndCodes(queue_);
        }
        return conn_;
    }
    PDBSSTATEMENT_S Statement() {
        PDBSSTATEMENT_S stmt = DBSAllocStatementS(queue_, Conn());
        EXPECT_NE(stmt, nullptr) << StatesAndCodes(queue_);
        if (stmt != nullptr) {
            statements_.push_back(stmt);
        }
        return stmt;
    }
    void Free(PDBSSTATEMENT_S stmt) {
        std::erase(statements_, stmt);
        DBSFreeStatementS(queue_, stmt);
    }
    // Runs SQL on a statement of its own; the queue's code.
    DBCRETURN Exec(const std::string& sql) {
        PDBSSTATEMENT_S stmt = DBSAllocStatementS(queue_, Conn());
        DBCRETURN code = DBSExecDirectS(queue_, stmt, sql.c_str(), DBC_NTS);
        DBSFreeStatementS(queue_, stmt);
        return code;
    }
    // A new table that goes at the end of the test.
    std::string CreateTable(const std::string& columns) {
        std::string name = UniqueTableName();
        EXPECT_EQ(Exec("CREATE TABLE " + name + " (" + columns + ")"), DBC_SUCCESS)
            << StatesAndCodes(queue_);
        tables_.push_back(name);
        return name;
    }

    ScopedQueue queue_;
    std::string connection_;

  private:
    ks::os::ScopedTempDirectory scratch_{"ksclient"};
    PDBSCONNECTION_S conn_ = nullptr;
    std::vector<PDBSSTATEMENT_S> statements_;
    std::vector<std::string> tables_;
};

// The databases every DatabaseTest runs on.
inline const char* const kDatabases[] = {"sqlite", "postgresql", "mariadb"};

// A plain ODBC connection with the behaviour version the layer sets.
class DirectOdbc {
  public:
    explicit DirectOdbc(const std::string& connection) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        SQLSMALLINT ignored = 0;
        ok_ = SQL_SUCCEEDED(SQLDriverConnect(
            dbc_, nullptr, reinterpret_cast<SQLCHAR*>(const_cast<char*>(connection.c_str())),
            SQL_NTS, nullptr, 0, &ignored, SQL_DRIVER_NOPROMPT));
    }
    ~DirectOdbc() {
        if (ok_) {
            SQLDisconnect(dbc_);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    DirectOdbc(const DirectOdbc&) = delete;
    DirectOdbc& operator=(const DirectOdbc&) = delete;

    bool ok() const { return ok_; }
    SQLHDBC dbc() const { return dbc_; }
    std::string Text(SQLUSMALLINT item) const {
        char buffer[256] = {};
        SQLSMALLINT length = 0;
        SQLGetInfo(dbc_, item, buffer, sizeof buffer, &length);
        std::string text(buffer);
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        return text;
    }
    SQLUINTEGER Bits(SQLUSMALLINT item) const {
        SQLUINTEGER bits = 0;
        SQLGetInfo(dbc_, item, &bits, sizeof bits, nullptr);
        return bits;
    }

  private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool ok_ = false;
};

}  // namespace ks::test
