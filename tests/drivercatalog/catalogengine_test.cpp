// The catalog functions on a real data dictionary: the driver connected in
// process to catalogs of temporary files, of the "Version4" and "Version5"
// layouts, and the engine compiling and running each generated statement:
// the result columns as ODBC 3 names them, and the rows of the system
// tables and of a table made through the driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "lib/base/platform/files/tempfile.h"
#include "lib/odbc/odbcapi.h"
#include "tests/driver/driver_fixture.h"

namespace {

using ks::test::driver::DriverTest;
using ks::test::driver::States;
using ks::test::driver::Text;

using Rows = std::vector<std::vector<std::string>>;

// The parameter is the layout's name as the connection string spells it, so each test body runs
// once per layout on a catalog of its own.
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
    // The statement goes before its connection, and both before the base class takes down what it
    // set up, dbc_ included.
    void TearDown() override {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
        SQLDisconnect(dbc_);
        DriverTest::TearDown();
    }
    // Asks for columns 1, 2, 3 and on until SQLDescribeCol stops succeeding, which happens one
    // past the last: for a result of five columns the sixth call ends the loop. An earlier error
    // would end it too, so callers check the number of names first.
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

    // Every row of the open result, each value as text ("NULL" for null);
    // closes the cursor.
    Rows FetchRows() {
        Rows rows;
        // Read once, so each row gets the same number of values.
        SQLSMALLINT columns = 0;
        EXPECT_EQ(SQLNumResultCols(stmt_, &columns), SQL_SUCCESS);
        SQLRETURN rc;
        while ((rc = SQLFetch(stmt_)) == SQL_SUCCESS) {
            std::vector<std::string>& row = rows.emplace_back();
            for (SQLUSMALLINT column = 1; column <= columns; ++column) {
                // Fresh and zeroed for each value. A text of 256 bytes or more would be truncated,
                // and SQLGetData would then return SQL_SUCCESS_WITH_INFO and fail the check.
                char value[256] = {};
                SQLLEN indicator = 0;
                EXPECT_EQ(SQLGetData(stmt_, column, SQL_C_CHAR, value, sizeof value, &indicator),
                          SQL_SUCCESS);
                // For a null the buffer is left empty, so only the indicator tells a null from an
                // empty text.
                row.push_back(indicator == SQL_NULL_DATA ? "NULL" : value);
            }
        }
        // The loop stops on anything but SQL_SUCCESS. Without this check a fetch that failed
        // halfway would pass for a shorter result.
        EXPECT_EQ(rc, SQL_NO_DATA) << States(SQL_HANDLE_STMT, stmt_);
        // An open cursor would make the next catalog call on this statement an invalid cursor
        // state.
        SQLCloseCursor(stmt_);
        return rows;
    }
    // The values of one column of `rows`, from 1.
    static std::vector<std::string> Column(const Rows& rows, std::size_t column) {
        std::vector<std::string> values;
        for (const auto& row : rows) {
            // at() throws when a row is too short, which fails the test instead of reading past
            // the row's end.
            values.push_back(row.at(column - 1));
        }
        return values;
    }

    // Destroyed with the fixture, after TearDown has disconnected, so the directory is there for
    // as long as the engine has its files open.
    ks::os::ScopedTempDirectory dir_;
    SQLHSTMT stmt_ = nullptr;
};

TEST_P(CatalogOnAnEngine, TheSystemTablesAreListedAndFoundByPattern) {
    ASSERT_EQ(SQLTables(stmt_, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    const Rows all = FetchRows();
    const std::vector<std::string> names = Column(all, 3);
    // ODBC orders this result by type before name. The rows here share one type, so the names
    // alone have to ascend.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const char* table :
         {"SYSCOLUMNS", "SYSINDEXES", "SYSPRIVILEGES", "SYSTABLES", "SYSTYPES", "SYSUSERS"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), table), names.end()) << table;
    }
    // Nothing has been created yet, so a row of another type would be wrong.
    for (const std::string& type : Column(all, 4)) {
        EXPECT_EQ(type, "SYSTEM TABLE");
    }
    // A pattern's "_" stands for one character; a quote is part of the name.
    const struct {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"SYSTABLE_", {"SYSTABLES"}},
        {"SYSTABLES_", {}},
        {"SYS'TABLES", {}},
        {"SYSTABLES' OR 'A'='A", {}},
    };
    // "SYSTABLE_" is nine characters and matches the nine of SYSTABLES, while "SYSTABLES_" asks
    // for a tenth and finds nothing. If the quote in the last pattern ended the literal, its OR
    // would be true for each row and the tables would come back; the empty list shows that it
    // stays text.
    for (const auto& c : cases) {
        ASSERT_EQ(SQLTables(stmt_, nullptr, 0, nullptr, 0, Text(c.pattern), SQL_NTS, nullptr, 0),
                  SQL_SUCCESS)
            << c.pattern << ": " << States(SQL_HANDLE_STMT, stmt_);
        EXPECT_EQ(Column(FetchRows(), 3), c.names) << c.pattern;
    }
}

// A table made through the driver: its row among the tables, its columns in
// order with their types, its key and the creator's privileges.
TEST_P(CatalogOnAnEngine, ATableMadeThroughTheDriverIsDescribed) {
    // ID is the key and not nullable, NAME is nullable with a length of 20; the expected values
    // below follow from these.
    ASSERT_EQ(SQLExecDirect(stmt_,
                            Text("CREATE TABLE ORDERS (ID INTEGER NOT NULL, NAME CHAR(20), "
                                 "PRIMARY KEY (ID))"),
                            SQL_NTS),
              SQL_SUCCESS)
        << States(SQL_HANDLE_STMT, stmt_);
    // "ORD%" leaves out the SYS tables, so the whole result can be compared with one row. Catalog,
    // schema and remarks are null.
    ASSERT_EQ(SQLTables(stmt_, nullptr, 0, nullptr, 0, Text("ORD%"), SQL_NTS, nullptr, 0),
              SQL_SUCCESS);
    EXPECT_EQ(FetchRows(), (Rows{{"NULL", "NULL", "ORDERS", "TABLE", "NULL"}}));

    ASSERT_EQ(SQLColumns(stmt_, nullptr, 0, nullptr, 0, Text("ORDERS"), SQL_NTS, nullptr, 0),
              SQL_SUCCESS);
    const Rows columns = FetchRows();
    EXPECT_EQ(Column(columns, 4), (std::vector<std::string>{"ID", "NAME"}));
    // SQL_INTEGER is 4 and SQL_CHAR is 1, in the order ID, NAME.
    EXPECT_EQ(Column(columns, 5), (std::vector<std::string>{"4", "1"}));  // DATA_TYPE
    // For the integer the size is its 10 decimal digits, for NAME the declared 20 characters.
    EXPECT_EQ(Column(columns, 7), (std::vector<std::string>{"10", "20"}));  // COLUMN_SIZE
    // SQL_NO_NULLS is 0, from ID's NOT NULL, and SQL_NULLABLE is 1.
    EXPECT_EQ(Column(columns, 11), (std::vector<std::string>{"0", "1"}));  // NULLABLE
    EXPECT_EQ(Column(columns, 17), (std::vector<std::string>{"1", "2"}));  // ORDINAL_POSITION

    ASSERT_EQ(SQLPrimaryKeys(stmt_, nullptr, 0, nullptr, 0, Text("ORDERS"), SQL_NTS), SQL_SUCCESS);
    const Rows key = FetchRows();
    ASSERT_EQ(key.size(), 1u);
    // Direct indexes count from 0, unlike Column(): index 3 is ODBC's fourth column, COLUMN_NAME,
    // and index 4 is KEY_SEQ.
    EXPECT_EQ(key[0][3], "ID");
    EXPECT_EQ(key[0][4], "1");

    ASSERT_EQ(SQLStatistics(stmt_, nullptr, 0, nullptr, 0, Text("ORDERS"), SQL_NTS, SQL_INDEX_ALL,
                            SQL_QUICK),
              SQL_SUCCESS);
    const Rows statistics = FetchRows();
    // Fatal on a wrong count, because the checks below index both rows.
    ASSERT_EQ(statistics.size(), 2u) << "the table's row, then its key's column";
    EXPECT_EQ(statistics[0][6], "0");  // SQL_TABLE_STAT
    EXPECT_EQ(statistics[1][3], "0");  // NON_UNIQUE: the primary key is unique
    EXPECT_EQ(statistics[1][8], "ID");

    ASSERT_EQ(SQLTablePrivileges(stmt_, nullptr, 0, nullptr, 0, Text("ORDERS"), SQL_NTS),
              SQL_SUCCESS);
    const Rows privileges = FetchRows();
    // Compared as a list, so it fails on a missing, extra or repeated privilege and on any order
    // but the alphabetical one.
    EXPECT_EQ(Column(privileges, 6),
              (std::vector<std::string>{"DELETE", "INSERT", "SELECT", "UPDATE"}));
    // Index 4 is the fifth column, GRANTEE.
    for (const auto& row : privileges) {
        EXPECT_EQ(row[4], "ADMIN") << "the creator holds every privilege";
    }

    ASSERT_EQ(SQLGetTypeInfo(stmt_, SQL_TYPE_DATE), SQL_SUCCESS);
    const Rows date = FetchRows();
    ASSERT_EQ(date.size(), 1u);
    EXPECT_EQ(date[0][0], "DATE");
    // 91 is SQL_TYPE_DATE, the ODBC 3 code for a date.
    EXPECT_EQ(date[0][1], "91");
}

TEST_P(CatalogOnAnEngine, ResultColumnsAreTheOdbc3Ones) {
    struct Case {
        const char* name;
        std::function<SQLRETURN(SQLHSTMT)> call;
        // The number of columns the result must have, checked before a name is looked up.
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
    for (const Case& c : cases) {
        ASSERT_EQ(c.call(stmt_), SQL_SUCCESS) << c.name << ": " << States(SQL_HANDLE_STMT, stmt_);
        const std::vector<std::string> names = ColumnNames();
        // Fatal, so that the lookup below cannot index past the names found.
        ASSERT_EQ(names.size(), c.columns) << c.name;
        EXPECT_EQ(names[c.named - 1], c.column_name) << c.name;
        // No row has been fetched, yet the cursor is open and has to be closed before the next
        // case uses the same statement.
        SQLCloseCursor(stmt_);
    }
}

// Three test bodies and two layouts make six runs; the suffix /0 in a test's name is "Version4"
// and /1 is "Version5".
INSTANTIATE_TEST_SUITE_P(Layouts, CatalogOnAnEngine, ::testing::Values("Version4", "Version5"));

}  // namespace
