// The catalog functions on a real data dictionary: the driver connected in
// process to catalogs of temporary files, of the "Version4" and "Version5"
// layouts, and the engine compiling and running each generated statement.
// Until the in-process kind executes statements, these tests skip; they
// then check the result columns as ODBC 3 names them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/base/tempfile.h"
#include "lib/odbc/odbcapi.h"
#include "tests/driver/driver_fixture.h"

namespace {

using ks::test::driver::Diagnostics;
using ks::test::driver::DriverTest;
using ks::test::driver::States;
using ks::test::driver::Text;

class CatalogOnAnEngine : public DriverTest, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        DriverTest::SetUp();
        ASSERT_FALSE(dir_.path().empty());
        ASSERT_EQ(DriverConnect("DBQ=" + dir_.path() + ";FileType=Temp;Layout=" + GetParam()),
                  SQL_SUCCESS)
            << States(SQL_HANDLE_DBC, dbc_);
        ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_), SQL_SUCCESS);
    }
    void TearDown() override {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        SQLDisconnect(dbc_);
        DriverTest::TearDown();
    }
    // Skips the test while the in-process kind runs no statement.
    bool EngineMissing(SQLRETURN rc) {
        if (rc != SQL_ERROR) {
            return false;
        }
        for (const auto& record : Diagnostics(SQL_HANDLE_STMT, stmt_)) {
            if (record.text.find("In-process SQL execution is not available") !=
                std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> ColumnNames() {
        std::vector<std::string> names;
        for (SQLUSMALLINT column = 1;; ++column) {
            SQLCHAR name[64] = {};
            if (SQLDescribeCol(stmt_, column, name, sizeof name, nullptr, nullptr, nullptr, nullptr,
                               nullptr) != SQL_SUCCESS) {
                return names;
            }
            names.push_back(reinterpret_cast<char*>(name));
        }
    }

    ks::os::ScopedTempDirectory dir_;
    SQLHSTMT stmt_ = nullptr;
};

TEST_P(CatalogOnAnEngine, ResultColumnsAreTheOdbc3Ones) {
    const SQLRETURN tables = SQLTables(stmt_, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0);
    if (EngineMissing(tables)) {
        GTEST_SKIP() << "the in-process kind executes no statement yet";
    }
    ASSERT_EQ(tables, SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(ColumnNames(), (std::vector<std::string>{"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME",
                                                       "TABLE_TYPE", "REMARKS"}));
    ASSERT_EQ(SQLColumns(stmt_, nullptr, 0, nullptr, 0, Text("SYS%"), SQL_NTS, nullptr, 0),
              SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(ColumnNames().size(), 18u);
    ASSERT_EQ(SQLStatistics(stmt_, nullptr, 0, nullptr, 0, Text("SYSTABLES"), SQL_NTS,
                            SQL_INDEX_ALL, SQL_QUICK),
              SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(ColumnNames().at(6), "TYPE");
    ASSERT_EQ(SQLPrimaryKeys(stmt_, nullptr, 0, nullptr, 0, Text("SYSTABLES"), SQL_NTS),
              SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    ASSERT_EQ(SQLSpecialColumns(stmt_, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, Text("SYSTABLES"),
                                SQL_NTS, SQL_SCOPE_SESSION, SQL_NULLABLE),
              SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(ColumnNames().at(0), "SCOPE");
    ASSERT_EQ(SQLTablePrivileges(stmt_, nullptr, 0, nullptr, 0, nullptr, 0), SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    ASSERT_EQ(
        SQLColumnPrivileges(stmt_, nullptr, 0, nullptr, 0, Text("SYSTABLES"), SQL_NTS, nullptr, 0),
        SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    ASSERT_EQ(SQLGetTypeInfo(stmt_, SQL_ALL_TYPES), SQL_SUCCESS) << States(SQL_HANDLE_STMT, stmt_);
    EXPECT_EQ(ColumnNames().size(), 19u);
    // Once rows can be fetched: SQLTables lists the system tables, a name
    // with a quote finds nothing, SQLGetTypeInfo(SQL_TYPE_DATE) one row.
}

INSTANTIATE_TEST_SUITE_P(Layouts, CatalogOnAnEngine, ::testing::Values("Version4", "Version5"));

}  // namespace
