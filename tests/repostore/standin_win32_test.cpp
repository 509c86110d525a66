// The stand-in driver manager this program links in place of odbc32: which
// library serves a connection, one environment serving our own driver and
// the host's at once, its own diagnostics, and SQLGetFunctions answered
// for a driver that leaves it to the driver manager.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "lib/odbc/odbcapi.h"
#include "standins/odbcdm/odbcdm.h"
#include "tests/repostore/odbc_session.h"
#include "tests/repostore/repository_fixture.h"

namespace {

using ks::test::repostore::HandleStates;

TEST(StandinDriverManager, FindsTheDriverOfAConnectionString) {
    const struct {
        const char* connection;
        const char* driver;
    } cases[] = {
        {"DRIVER=KESTRUM Data Dictionary;DBQ=/x", "KESTRUM Data Dictionary"},
        {"dbq=a;driver={SQLite3 ODBC Driver};x=y", "SQLite3 ODBC Driver"},
        {" Driver = Name ;UID=u", "Name"},
        {"DRIVER={a;b}}c=};DBQ=1", "a;b}c="},
        {"DBQ={DRIVER=x;};UID=u", ""},
        {"DSN=Shop;DRIVERX=y", ""},
        {"DRIVER={unclosed", "unclosed"},
        {"DRIVER=", ""},
        {"DRIVER", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ks::standin::DriverNameOf(c.connection), c.driver) << c.connection;
    }
}

TEST(StandinDriverManager, SeesWhetherAStringNamesADataSource) {
    const struct {
        const char* connection;
        bool names;
    } cases[] = {
        {"DSN=Shop", true},
        {"driver={SQLite3 ODBC Driver};Database=x", true},
        {"FileDsn=C:\\shop.dsn", true},
        {"DSN=", true},  // named, if empty: the driver manager looks for it
        {"UID=joe;PWD=secret", false},
        {"DBQ={DSN=x;DRIVER=y}", false},
        {"DSNX=a;XDRIVER=b", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ks::standin::NamesDataSource(c.connection), c.names) << c.connection;
    }
    EXPECT_EQ(ks::standin::AttributeOf("a=1; B ={2;3};c=", "b"), "2;3");
    EXPECT_EQ(ks::standin::AttributeOf("a=1;c=", "C"), "");
    EXPECT_EQ(ks::standin::AttributeOf("a=1", "b"), std::nullopt);
}

class StandinConnection : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_), SQL_SUCCESS);
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    void TearDown() override {
        for (SQLHDBC dbc : connections_) {
            SQLDisconnect(dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
        EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_ENV, env_), SQL_SUCCESS);
    }

    // A connection of the environment on `connection`: its result.
    SQLRETURN Connect(const std::string& connection, SQLHDBC& dbc) {
        EXPECT_EQ(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc), SQL_SUCCESS);
        connections_.push_back(dbc);
        return SQLDriverConnect(dbc, nullptr, ks::odbc::SqlText(connection.c_str()), SQL_NTS,
                                nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    }

    static std::string DbmsName(SQLHDBC dbc) {
        char name[128] = {};
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQLGetInfo(dbc, SQL_DBMS_NAME, name, sizeof name, &length), SQL_SUCCESS)
            << HandleStates(SQL_HANDLE_DBC, dbc);
        return name;
    }

    SQLHENV env_ = SQL_NULL_HENV;
    std::vector<SQLHDBC> connections_;
    ks::os::ScopedTempDirectory scratch_{"standin"};
};

TEST_F(StandinConnection, ServesOurDriverAndTheHostsFromOneEnvironment) {
    SQLHDBC ours = SQL_NULL_HDBC;
    ASSERT_TRUE(SQL_SUCCEEDED(
        Connect(ks::test::repostore::WorkConnection("/kestrum-virtual/standin"), ours)))
        << HandleStates(SQL_HANDLE_DBC, ours);
    const ks::test::TestDatabase sqlite = ks::test::FindTestDatabase("sqlite");
    ASSERT_FALSE(sqlite.connection.empty()) << sqlite.why;
    SQLHDBC host = SQL_NULL_HDBC;
    ASSERT_TRUE(SQL_SUCCEEDED(Connect(sqlite.connection + ";Database=" +
                                          ks::test::HostPath(scratch_.File("standin.db")),
                                      host)))
        << HandleStates(SQL_HANDLE_DBC, host);

    EXPECT_NE(DbmsName(ours), DbmsName(host));
    EXPECT_NE(DbmsName(host).find("SQLite"), std::string::npos) << DbmsName(host);
    // A statement of each runs on its own library.
    SQLHSTMT statement = SQL_NULL_HSTMT;
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, host, &statement), SQL_SUCCESS);
    EXPECT_EQ(SQLExecDirect(statement, ks::odbc::SqlText("SELECT 1"), SQL_NTS), SQL_SUCCESS)
        << HandleStates(SQL_HANDLE_STMT, statement);
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_STMT, statement), SQL_SUCCESS);
    ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, ours, &statement), SQL_SUCCESS);
    EXPECT_EQ(SQLExecDirect(statement, ks::odbc::SqlText("SELECT 1"), SQL_NTS), SQL_ERROR);
    EXPECT_NE(HandleStates(SQL_HANDLE_STMT, statement), "(no diagnostic)");
    EXPECT_EQ(SQLFreeHandle(SQL_HANDLE_STMT, statement), SQL_SUCCESS);
    // A freed handle is no handle.
    EXPECT_EQ(SQLExecute(statement), SQL_INVALID_HANDLE);
}

TEST_F(StandinConnection, AnswersSqlGetFunctionsFromTheDriversEntries) {
    SQLHDBC ours = SQL_NULL_HDBC;
    ASSERT_TRUE(SQL_SUCCEEDED(
        Connect(ks::test::repostore::WorkConnection("/kestrum-virtual/standin"), ours)));
    const struct {
        SQLUSMALLINT function;
        SQLUSMALLINT supported;
    } cases[] = {
        {SQL_API_SQLDESCRIBEPARAM, SQL_TRUE},
        {SQL_API_SQLEXECUTE, SQL_TRUE},
        {SQL_API_SQLGETFUNCTIONS, SQL_FALSE},  // the driver's only by its decorated name
        {SQL_API_SQLCANCEL, SQL_FALSE},        // not passed on by the stand-in
    };
    SQLUSMALLINT all[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE] = {};
    ASSERT_EQ(SQLGetFunctions(ours, SQL_API_ODBC3_ALL_FUNCTIONS, all), SQL_SUCCESS);
    SQLUSMALLINT old[100] = {};
    ASSERT_EQ(SQLGetFunctions(ours, SQL_API_ALL_FUNCTIONS, old), SQL_SUCCESS);
    for (const auto& c : cases) {
        SQLUSMALLINT one = 99;
        EXPECT_EQ(SQLGetFunctions(ours, c.function, &one), SQL_SUCCESS);
        EXPECT_EQ(one, c.supported) << c.function;
        EXPECT_EQ(SQL_FUNC_EXISTS(all, c.function), c.supported) << c.function;
        if (c.function < 100) {
            EXPECT_EQ(old[c.function], c.supported) << c.function;
        }
    }
}

// A string that names no data source, completed for a window of this
// program, reaches the host's driver manager, which finds no default data
// source: a plain error, whatever the window's handle, and the connection
// still answers. (Handed the window, unixODBC read memory at the handle's
// number as its own dialog record, with a result that varied from run to
// run and could leave the call stuck.)
TEST_F(StandinConnection, CompletesAStringNamingNoDataSourceWithoutPassingTheWindowOn) {
    std::vector<HWND> windows;
    for (int i = 0; i < 8; ++i) {
        windows.push_back(CreateWindowExA(0, "STATIC", "standin owner", WS_OVERLAPPEDWINDOW, 0, 0,
                                          200, 100, nullptr, nullptr, GetModuleHandleA(nullptr),
                                          nullptr));
        ASSERT_NE(windows.back(), nullptr);
    }
    for (HWND window : windows) {
        SQLHDBC dbc = SQL_NULL_HDBC;
        ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc), SQL_SUCCESS);
        connections_.push_back(dbc);
        SQLCHAR out[256] = {};
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQLDriverConnect(dbc, window, ks::odbc::SqlText(""), SQL_NTS, out, sizeof out,
                                   &length, SQL_DRIVER_COMPLETE),
                  SQL_ERROR)
            << window;
        const std::string states = HandleStates(SQL_HANDLE_DBC, dbc);
        EXPECT_EQ(states.rfind("IM002 ", 0), 0U) << states;
    }
    for (HWND window : windows) {
        DestroyWindow(window);
    }
}

TEST_F(StandinConnection, ReportsWhatFailsBeforeALibraryAnswers) {
    const std::string missing = scratch_.File("missing.dll");
    ks::standin::RegisterOdbcDriver("Missing Test Driver", missing);
    SQLHDBC dbc = SQL_NULL_HDBC;
    EXPECT_EQ(Connect("DRIVER={missing test driver};DBQ=x", dbc), SQL_ERROR);
    const std::string states = HandleStates(SQL_HANDLE_DBC, dbc);
    EXPECT_EQ(states.rfind("IM003 ", 0), 0U) << states;
    EXPECT_NE(states.find(missing), std::string::npos) << states;

    // Nothing of a connection that never connected reaches a library.
    SQLHSTMT statement = SQL_NULL_HSTMT;
    EXPECT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement), SQL_ERROR);
    EXPECT_EQ(statement, nullptr);
    EXPECT_EQ(HandleStates(SQL_HANDLE_DBC, dbc).rfind("08003 ", 0), 0U);
    SQLUSMALLINT supported = 0;
    EXPECT_EQ(SQLGetFunctions(dbc, SQL_API_SQLEXECUTE, &supported), SQL_ERROR);
    // A string attribute cannot be kept for a later connect.
    EXPECT_EQ(SQLSetConnectAttr(dbc, SQL_ATTR_CURRENT_CATALOG, ks::odbc::SqlText("x"), SQL_NTS),
              SQL_ERROR);
    EXPECT_EQ(HandleStates(SQL_HANDLE_DBC, dbc).rfind("HY024 ", 0), 0U);
    EXPECT_EQ(SQLGetInfo(env_, SQL_DBMS_NAME, nullptr, 0, nullptr), SQL_INVALID_HANDLE);
}

}  // namespace
