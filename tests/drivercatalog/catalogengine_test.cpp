// The catalog functions on a real data dictionary: the driver connected in
// process to catalogs of temporary files, of the "Version4" and "Version5"
// layouts, and the engine compiling and running each generated statement.
// Until the in-process kind executes statements, these tests skip; they
// then check the result columns as ODBC 3 names them.
#include <gtest/gtest.h>

#include <functional>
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
        // Protected, so that the catalog has the SYSPRIVILEGES that
        // SQLTablePrivileges reads.
        ASSERT_EQ(DriverConnect("DBQ=" + dir_.path() + ";FileType=Temp;Layout=" + GetParam() +
                                ";Protected=Yes;UID=ADMIN;PWD=pw"),
                  SQL_SUCCESS)
            << States(SQL_HANDLE_DBC, dbc_);
        ASSERT_EQ(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt_), SQL_SUCCESS);
    }
    void TearDown() override {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        SQLDisconnect(dbc_);
        DriverTest::TearDown();
    }
    // What the engine cannot do yet: the in-process kind runs no statement,
    // or a stage the statement needs is not built ("HYC00"); empty when the
    // call did not fail for either.
    std::string Missing(SQLRETURN rc) {
        if (rc != SQL_ERROR) {
            return {};
        }
        for (const auto& record : Diagnostics(SQL_HANDLE_STMT, stmt_)) {
            if (record.state == "HYC00" ||
                record.text.find("In-process SQL execution is not available") !=
                    std::string::npos) {
                return record.text;
            }
        }
        return {};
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
    struct Case {
        const char* name;
        std::function<SQLRETURN(SQLHSTMT)> call;
        std::size_t columns;
        std::size_t named;  // the column whose name is checked, from 1
        const char* column_name;
    };
    const Case cases[] = {
        {"SQLTables",
         [](SQLHSTMT s) { return SQLTables(s, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0); }, 5,
         4, "TABLE_TYPE"},
        {"SQLColumns",
         [](SQLHSTMT s) {
             return SQLColumns(s, nullptr, 0, nullptr, 0, Text("SYS%"), SQL_NTS, nullptr, 0);
         },
         18, 18, "IS_NULLABLE"},
        {"SQLStatistics",
         [](SQLHSTMT s) {
             return SQLStatistics(s, nullptr, 0, nullptr, 0, Text("SYSTABLES"), SQL_NTS,
                                  SQL_INDEX_ALL, SQL_QUICK);
         },
         13, 7, "TYPE"},
        {"SQLPrimaryKeys",
         [](SQLHSTMT s) {
             return SQLPrimaryKeys(s, nullptr, 0, nullptr, 0, Text("SYSTABLES"), SQL_NTS);
         },
         6, 5, "KEY_SEQ"},
        {"SQLSpecialColumns",
         [](SQLHSTMT s) {
             return SQLSpecialColumns(s, SQL_BEST_ROWID, nullptr, 0, nullptr, 0, Text("SYSTABLES"),
                                      SQL_NTS, SQL_SCOPE_SESSION, SQL_NULLABLE);
         },
         8, 1, "SCOPE"},
        {"SQLTablePrivileges",
         [](SQLHSTMT s) { return SQLTablePrivileges(s, nullptr, 0, nullptr, 0, nullptr, 0); }, 7, 6,
         "PRIVILEGE"},
        {"SQLColumnPrivileges",
         [](SQLHSTMT s) {
             return SQLColumnPrivileges(s, nullptr, 0, nullptr, 0, Text("SYSTABLES"), SQL_NTS,
                                        nullptr, 0);
         },
         8, 8, "IS_GRANTABLE"},
        {"SQLGetTypeInfo", [](SQLHSTMT s) { return SQLGetTypeInfo(s, SQL_ALL_TYPES); }, 19, 2,
         "DATA_TYPE"},
    };
    std::string missing;
    for (const Case& c : cases) {
        const SQLRETURN rc = c.call(stmt_);
        if (const std::string why = Missing(rc); !why.empty()) {
            missing += std::string(c.name) + ": " + why + "\n";
            continue;
        }
        ASSERT_EQ(rc, SQL_SUCCESS) << c.name << ": " << States(SQL_HANDLE_STMT, stmt_);
        const std::vector<std::string> names = ColumnNames();
        ASSERT_EQ(names.size(), c.columns) << c.name;
        EXPECT_EQ(names[c.named - 1], c.column_name) << c.name;
    }
    // Once rows can be fetched: SQLTables lists the system tables, a name
    // with a quote finds nothing, SQLGetTypeInfo(SQL_TYPE_DATE) one row.
    if (!missing.empty()) {
        GTEST_SKIP() << "the engine cannot run yet:\n" << missing;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, CatalogOnAnEngine, ::testing::Values("Version4", "Version5"));

}  // namespace
