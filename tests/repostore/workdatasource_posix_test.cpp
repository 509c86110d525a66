// The work data source the generators keep their work tables in: our own
// driver through the driver manager, with a virtual directory and no files,
// running the statements the generators use.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/base/platform/process/childprocess.h"
#include "tests/repostore/odbc_session.h"
#include "tests/repostore/repository_fixture.h"

namespace {

using ks::test::repostore::OdbcSession;
using ks::test::repostore::Outcome;
using ks::test::repostore::Parameter;
using ks::test::repostore::RowsText;
using ks::test::repostore::WorkConnection;

// Runs lists of SQL statements through ODBC sessions and compares what comes back: rows as text, a
// row count, or the start of an error. A test opens its sessions on a directory path that ends in
// its own name, then hands a list of steps to RunSteps, which runs them in order on one session.
// The steps build on one another, since tables made early in a list are filled, queried and
// dropped later in it. Two tests look at who shares a table: sessions of one process on the same
// directory, and isql started as a second process.
std::string TestDirectory() {
    return std::string("/kestrum-virtual/work/") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// What a statement must give: rows ("a|b; c|d"), a row count, or an error
// whose SQLSTATE and text begin with `state`.
struct Step {
    const char* sql;
    std::vector<Parameter> parameters;
    // Null leaves the rows unchecked. A null value within a row is written as "-".
    const char* rows = nullptr;
    // Any negative number means the count is not checked; 0 is a real expectation.
    SQLLEN row_count = -1;
    // When set, the step has to fail, and neither `rows` nor `row_count` is looked at.
    const char* state = nullptr;
};

// The ASSERT below returns from this function and not from the test, so after an unexpected error
// the rest of this list is skipped while the caller goes on.
void RunSteps(OdbcSession& session, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sql);
        Outcome outcome = session.Run(step.sql, step.parameters);
        if (step.state != nullptr) {
            // Compares as many characters as the step gives: "23000" checks the SQLSTATE alone,
            // the longer texts check the message too. The rows are printed in case the statement
            // ran after all.
            EXPECT_EQ(outcome.states.substr(0, std::string(step.state).size()), step.state)
                << RowsText(outcome);
            continue;
        }
        // Fatal, because later steps need the tables and rows of the earlier ones.
        ASSERT_TRUE(outcome.ok()) << outcome.states;
        if (step.rows != nullptr) {
            EXPECT_EQ(RowsText(outcome), step.rows);
        }
        if (step.row_count >= 0) {
            EXPECT_EQ(outcome.row_count, step.row_count);
        }
    }
}

constexpr std::int32_t kIntMax = 2147483647;
// 2147483648 does not fit a 32-bit int, and the minus sign would be applied after the literal, so
// the lowest value is reached by a subtraction.
constexpr std::int32_t kIntMin = -2147483647 - 1;
// Fills a VARCHAR(30) column to its full declared length.
const std::string k30(30, 'z');

// One session goes through the whole life of three tables: create, insert, query, delete, drop.
// The order matters, as the expected counts follow from the rows the steps before have left.
TEST(WorkDataSource, RunsTheStatementsOfTheGenerators) {
    OdbcSession session(WorkConnection(TestDirectory()));
    ASSERT_TRUE(session.connected()) << session.error();
    // Four rows enter COLUMNS; the refused duplicate of 2 adds none, so COUNT gives 4. MAX leaves
    // out the row with kIntMax and takes the largest of 0+10, 10+4 and 20+8, which is 28. The join
    // finds VARCHAR in both tables, hence "1|12", and NOT EXISTS keeps DATE, which TYPES lacks.
    // Deleting kIntMax a second time touches 0 rows, and the DELETE without a condition then takes
    // the remaining 3.
    const std::vector<Step> steps = {
        // Keyword identifiers in double quotes, a PRIMARY KEY table
        // constraint and the table option after the columns.
        {"CREATE TABLE \"COLUMNS\" (\"SEQUENCE\" INTEGER NOT NULL, \"OFFSET\" INTEGER, "
         "\"LENGTH\" INTEGER, \"PRECISION\" SMALLINT, \"SCALE\" SMALLINT, \"UNIQUE\" SMALLINT, "
         "\"TYPE_NAME\" VARCHAR(30), PRIMARY KEY (\"SEQUENCE\"), FILETYPE 'TEMP')",
         {}},
        // Two tables in one text, the second with a column key, final ";".
        {"CREATE TABLE \"TYPES\" (\"SQL_TYPE\" SMALLINT NOT NULL PRIMARY KEY, "
         "\"TYPE_NAME\" VARCHAR(30) NOT NULL, FILETYPE 'TEMP');"
         "CREATE TABLE \"INDEXES\" (\"SEQUENCE\" INTEGER NOT NULL, \"TYPE_NAME\" VARCHAR(30), "
         "FILETYPE 'TEMP');",
         {}},
        {"INSERT INTO \"COLUMNS\" (\"SEQUENCE\", \"OFFSET\", \"LENGTH\", \"PRECISION\", "
         "\"SCALE\", \"UNIQUE\", \"TYPE_NAME\") VALUES (?, ?, ?, ?, ?, ?, ?)",
         {1, 0, 10, 32767, -32768, 1, std::string("VARCHAR")},
         nullptr,
         1},
        {"INSERT INTO \"COLUMNS\" VALUES (?, ?, ?, ?, ?, ?, ?)",
         {2, 10, 4, 0, 0, 0, k30},
         nullptr,
         1},
        {"INSERT INTO \"COLUMNS\" VALUES (?, ?, ?, ?, ?, ?, ?)",
         {kIntMax, kIntMin, kIntMax, 0, 0, 0, std::nullopt},
         nullptr,
         1},
        {"INSERT INTO \"COLUMNS\" VALUES (?, ?, ?, ?, ?, ?, ?)",
         {kIntMin, 20, 8, 1, 1, 1, std::string("X")},
         nullptr,
         1},
        // A duplicate primary key, by marker and by literal.
        {"INSERT INTO \"COLUMNS\" (\"SEQUENCE\") VALUES (?)", {2}, nullptr, -1, "23000"},
        {"INSERT INTO \"TYPES\" VALUES (12, 'VARCHAR')", {}, nullptr, 1},
        {"INSERT INTO \"TYPES\" VALUES (12, 'CHAR')", {}, nullptr, -1, "23000"},
        {"INSERT INTO \"TYPES\" VALUES (?, ?)", {4, std::string("INTEGER")}, nullptr, 1},
        {"INSERT INTO \"INDEXES\" VALUES (?, ?)", {1, std::string("VARCHAR")}, nullptr, 1},
        {"INSERT INTO \"INDEXES\" VALUES (?, ?)", {2, std::string("DATE")}, nullptr, 1},
        {"SELECT \"SEQUENCE\", \"OFFSET\", \"LENGTH\", \"PRECISION\", \"SCALE\", \"UNIQUE\", "
         "\"TYPE_NAME\" FROM \"COLUMNS\" ORDER BY \"SEQUENCE\"",
         {},
         "-2147483648|20|8|1|1|1|X; 1|0|10|32767|-32768|1|VARCHAR; "
         "2|10|4|0|0|0|zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz; 2147483647|-2147483648|2147483647|0|0|0|-"},
        {"SELECT * FROM \"COLUMNS\" WHERE \"SEQUENCE\" > ? AND \"TYPE_NAME\" = ? "
         "ORDER BY \"OFFSET\" DESC",
         {0, std::string("VARCHAR")},
         "1|0|10|32767|-32768|1|VARCHAR"},
        {"SELECT COUNT(*) FROM \"COLUMNS\"", {}, "4"},
        {"SELECT MAX(\"OFFSET\" + \"LENGTH\") FROM \"COLUMNS\" WHERE \"SEQUENCE\" < ?",
         {kIntMax},
         "28"},
        // A join of two tables, and a NOT EXISTS subquery.
        {"SELECT \"COLUMNS\".\"SEQUENCE\", \"TYPES\".\"SQL_TYPE\" FROM \"COLUMNS\", \"TYPES\" "
         "WHERE \"COLUMNS\".\"TYPE_NAME\" = \"TYPES\".\"TYPE_NAME\" ORDER BY 1",
         {},
         "1|12"},
        {"SELECT \"SEQUENCE\", \"TYPE_NAME\" FROM \"INDEXES\" I WHERE NOT EXISTS "
         "(SELECT * FROM \"TYPES\" T WHERE T.\"TYPE_NAME\" = I.\"TYPE_NAME\")",
         {},
         "2|DATE"},
        {"DELETE FROM \"COLUMNS\" WHERE \"SEQUENCE\" = ?", {kIntMax}, nullptr, 1},
        {"DELETE FROM \"COLUMNS\" WHERE \"SEQUENCE\" = ?", {kIntMax}, nullptr, 0},
        {"SELECT COUNT(*) FROM \"COLUMNS\"", {}, "3"},
        {"DELETE FROM \"COLUMNS\"", {}, nullptr, 3},
        {"SELECT COUNT(*) FROM \"COLUMNS\"", {}, "0"},
        // Three tables dropped in one text without a final ";".
        {"DROP TABLE \"COLUMNS\";DROP TABLE \"TYPES\"; DROP TABLE \"INDEXES\"", {}},
        {"SELECT * FROM \"COLUMNS\"", {}, nullptr, -1, "42000 [KESTRUM][Brisant]Table not found"},
        {"SELECT * FROM \"TYPES\"", {}, nullptr, -1, "42000 [KESTRUM][Brisant]Table not found"},
        {"SELECT * FROM \"INDEXES\"", {}, nullptr, -1, "42000 [KESTRUM][Brisant]Table not found"},
    };
    RunSteps(session, steps);
}

// What isql prints for `script` run on `connection` in a process of its own.
std::string RunInOtherProcess(const std::string& connection, const std::string& script) {
    ks::os::ChildProcess isql;
    int error = 0;
    // The quotes keep the connection string one argument. A failed start is returned as if it were
    // output, so the caller's searches fail and show the reason.
    if (!isql.Start("isql -v -b -k \"" + connection + "\"", error)) {
        return "isql did not start: " + std::to_string(error);
    }
    // isql reads one statement per line, so the script has to end in a newline; "quit" then makes
    // isql leave, which ends the output read below.
    const std::string input = script + "quit\n";
    std::string output;
    if (isql.Write(input.data(), input.size(), error)) {
        char buffer[4096];
        std::ptrdiff_t count = 0;
        // Output comes in pieces of any size, so it is collected until a read gives nothing more
        // or fails.
        while ((count = isql.Read(buffer, sizeof buffer, error)) > 0) {
            output.append(buffer, static_cast<std::size_t>(count));
        }
    }
    // Reached after a failed write too; the caller then gets an empty text.
    isql.Terminate(1000);
    return output;
}

// All three sessions stay open together, so that each change is seen by a connection that already
// existed when it was made.
TEST(WorkDataSource, TablesAreSharedByTheConnectionsOnOneDirectory) {
    const std::string directory = TestDirectory();
    OdbcSession creator(WorkConnection(directory));
    OdbcSession second(WorkConnection(directory));
    // Differs from the other two in the directory alone.
    OdbcSession elsewhere(WorkConnection(directory + "-other"));
    ASSERT_TRUE(creator.connected()) << creator.error();
    ASSERT_TRUE(second.connected()) << second.error();
    ASSERT_TRUE(elsewhere.connected()) << elsewhere.error();

    RunSteps(creator, {{"CREATE TABLE \"WORK\" (\"NAME\" VARCHAR(20) NOT NULL PRIMARY KEY, "
                        "\"SIZE\" INTEGER, FILETYPE 'TEMP')",
                        {}},
                       {"INSERT INTO \"WORK\" VALUES (?, ?)", {std::string("a"), 1}, nullptr, 1}});
    // A second connection with the same directory sees the table and its
    // rows, and writes to it; one on another directory does not.
    RunSteps(second, {{"SELECT * FROM \"WORK\"", {}, "a|1"},
                      {"INSERT INTO \"WORK\" VALUES ('b', 2)", {}, nullptr, 1},
                      {"INSERT INTO \"WORK\" VALUES ('a', 3)", {}, nullptr, -1, "23000"}});
    RunSteps(
        elsewhere,
        {{"SELECT * FROM \"WORK\"", {}, nullptr, -1, "42000 [KESTRUM][Brisant]Table not found"}});
    // The order is given by NAME. The row ('a', 3) refused above has left no trace: "a" still has
    // size 1.
    RunSteps(creator, {{"SELECT * FROM \"WORK\" ORDER BY \"NAME\"", {}, "a|1; b|2"}});

    // Dropped by one connection, gone for the other.
    RunSteps(creator, {{"DROP TABLE \"WORK\"", {}}});
    // After the drop the name is free again, and the second connection can use it for a table with
    // other columns.
    RunSteps(
        second,
        {{"SELECT * FROM \"WORK\"", {}, nullptr, -1, "42000 [KESTRUM][Brisant]Table not found"},
         {"CREATE TABLE \"WORK\" (\"N\" INTEGER, FILETYPE 'TEMP');", {}},
         {"DROP TABLE \"WORK\";", {}}});
}

// The counterpart of the test above: the same directory, but in two processes.
TEST(WorkDataSource, AnotherProcessHasTablesOfItsOwn) {
#if defined(__SANITIZE_ADDRESS__)
    // Skipping returns from the test, so nothing below runs in such a build.
    GTEST_SKIP() << "isql cannot load a driver built with the address sanitizer";
#endif
    const std::string directory = TestDirectory();
    OdbcSession creator(WorkConnection(directory));
    ASSERT_TRUE(creator.connected()) << creator.error();
    // The single row marks this process's table; the other process leaves its own table empty.
    RunSteps(creator, {{"CREATE TABLE \"WORK\" (\"N\" INTEGER, FILETYPE 'TEMP')", {}},
                       {"INSERT INTO \"WORK\" VALUES (1)", {}, nullptr, 1}});
    // Another process on the same directory has tables of its own.
    const std::string output =
        RunInOtherProcess(WorkConnection(directory),
                          "SELECT * FROM \"WORK\"\n"
                          "CREATE TABLE \"WORK\" (\"N\" INTEGER, FILETYPE 'TEMP')\n"
                          "SELECT COUNT(*) AS \"ROWS_OF_MINE\" FROM \"WORK\"\n");
    // The first SELECT must fail, as the other process has no WORK yet. Its CREATE must then
    // succeed beside the table that is open here, and the column heading shows that the last
    // SELECT ran.
    EXPECT_NE(output.find("Table not found"), std::string::npos) << output;
    EXPECT_NE(output.find("ROWS_OF_MINE"), std::string::npos) << output;
    EXPECT_EQ(output.find("already exists"), std::string::npos) << output;
    // Still one row, so the CREATE in the other process did not replace this table.
    RunSteps(creator, {{"SELECT COUNT(*) FROM \"WORK\"", {}, "1"}, {"DROP TABLE \"WORK\"", {}}});
}

}  // namespace
