// What a program written from docs/embedded-sql.md meets on the three
// drivers as the tests configure them (libsqliteodbc, psqlODBC,
// odbc-mariadb): each fact the guide states about them is run here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "tests/esql/esql_fixture.h"
#include "tests/esql/esql_harness.h"

namespace {

using ks::test::EsqlProgram;
using ks::test::HostItem;
using ks::test::HostStorage;

std::string Trimmed(const HostItem& item) {
    return ks::test::TextIn(item);
}

// A program's connection to the database of the test and its table.
class EsqlTableTest : public ks::test::EsqlTest {
  protected:
    virtual std::string database() const = 0;
    // Connects as MAIN with the connection string and `options` after it;
    // false (with the test skipped or failed) when the database cannot be had.
    bool Connect(EsqlProgram& program, const std::string& options = {}) {
        std::string connection = ConnectionString(database());
        if (connection.empty()) {
            return false;
        }
        program.Exec("CONNECT TO '" + connection + options + "' AS MAIN");
        EXPECT_EQ(program.code(), 0) << program.Outcome();
        return program.code() == 0;
    }
    // A table (ID INTEGER, NAME VARCHAR(12)) with the rows (1, 'ONE'),
    // (2, NULL) and (3, 'THREE').
    void MakeTable(EsqlProgram& program) {
        program.Exec("EXECUTE IMMEDIATE 'CREATE TABLE " + table_ +
                     " (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(12))'");
        ASSERT_EQ(program.code(), 0) << program.Outcome();
        for (const char* row : {"1, 'ONE'", "2, NULL", "3, 'THREE'"}) {
            program.Exec("INSERT INTO " + table_ + " VALUES (" + row + ")");
            ASSERT_EQ(program.code(), 0) << program.Outcome();
        }
    }
    // The NAME of row `id`, "-" for NULL.
    std::string NameOf(EsqlProgram& program, int id) {
        HostStorage storage;
        HostItem name = storage.Text(12);
        name.indicator = storage.Indicator();
        program.Exec("SELECT NAME INTO ? FROM " + table_ + " WHERE ID = " + std::to_string(id),
                     {name});
        EXPECT_EQ(program.code(), 0) << program.Outcome();
        return *name.indicator < 0 ? "-" : Trimmed(name);
    }
    int Count(EsqlProgram& program) {
        HostStorage storage;
        HostItem count = storage.Text(12);
        program.Exec("SELECT COUNT(*) INTO ? FROM " + table_, {count});
        EXPECT_EQ(program.code(), 0) << program.Outcome();
        return std::stoi(Trimmed(count));
    }
    void DropTable(EsqlProgram& program) {
        program.Exec("EXECUTE IMMEDIATE 'DROP TABLE " + table_ + "'");
        EXPECT_GE(program.code(), 0) << program.Outcome();  // PostgreSQL, static: 01S02
        program.Exec("COMMIT");
    }
    std::string table_ = ks::test::UniqueName("drv");
};

class EsqlDriverTest : public EsqlTableTest, public ::testing::WithParamInterface<const char*> {
  protected:
    std::string database() const override { return GetParam(); }
};

// Every statement that begins with SET is refused by the run time itself;
// EXECUTE IMMEDIATE hands a SET to the driver as written.
TEST_P(EsqlDriverTest, SetGoesToTheDatabaseOnlyThroughExecuteImmediate) {
    EsqlProgram program;
    if (!Connect(program)) {
        GTEST_SKIP() << database() << " is not available";
    }
    program.Exec("SET CONNECTION MAIN");
    EXPECT_EQ(program.Outcome(), "-1 42000 [KESTRUM][ESQL Runtime] expected before MAIN");
    program.Exec("SET search_path TO public");
    EXPECT_EQ(program.Outcome(), "-1 42000 [KESTRUM][ESQL Runtime] expected before TO");
    if (database() == "sqlite") {
        // SQLite has no SET statement; its settings are PRAGMAs.
        program.Exec("PRAGMA case_sensitive_like = 1");
        EXPECT_EQ(program.code(), 0) << program.Outcome();
        return;
    }
    const std::string set = database() == "postgresql" ? "SET search_path TO public"
                                                       : "SET SESSION sql_mode = ''ANSI_QUOTES''";
    program.Exec("EXECUTE IMMEDIATE '" + set + "'");
    EXPECT_EQ(program.code(), 0) << program.Outcome();
}

// With autocommit off, a statement that fails undoes itself alone on every
// driver (psqlODBC rolls back to a savepoint it set before the statement):
// the transaction goes on and COMMIT keeps the rows before and after it.
// psqlODBC's Protocol=7.4-1 rolls the whole transaction back instead, and
// 7.4-0 leaves PostgreSQL's own rule: nothing more until ROLLBACK.
struct FailureCase {
    const char* database;
    const char* options;
    int after;  // SQLCODE of the INSERT after the failure
    int kept;   // rows COMMIT keeps
};

class EsqlFailedStatementTest : public ks::test::EsqlTest,
                                public ::testing::WithParamInterface<FailureCase> {};

TEST_P(EsqlFailedStatementTest, LeavesTheTransactionAsTheDriverSays) {
    const FailureCase& param = GetParam();
    SetSetting("SQL_ATTR_AUTOCOMMIT", 0);
    std::string connection = ConnectionString(param.database);
    if (connection.empty()) {
        GTEST_SKIP() << param.database << " is not available";
    }
    EsqlProgram program;
    program.Exec("CONNECT TO '" + connection + param.options + "' AS MAIN");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    const std::string table = ks::test::UniqueName("txn");
    program.Exec("CREATE TABLE " + table + " (ID INTEGER NOT NULL PRIMARY KEY)");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    program.Exec("COMMIT");
    program.Exec("INSERT INTO " + table + " VALUES (1)");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    program.Exec("INSERT INTO " + table + " VALUES (1)");  // the key again
    EXPECT_EQ(program.code(), -1) << program.Outcome();
    program.Exec("INSERT INTO " + table + " VALUES (2)");
    EXPECT_EQ(program.code(), param.after) << program.Outcome();
    if (param.after < 0) {
        EXPECT_EQ(program.state(), "25P02") << program.Outcome();
    }
    program.Exec("COMMIT");
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    HostStorage storage;
    HostItem count = storage.Text(12);
    program.Exec("SELECT COUNT(*) INTO ? FROM " + table, {count});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(Trimmed(count), std::to_string(param.kept));
    program.Exec("DROP TABLE " + table);
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    program.Exec("COMMIT");
}

INSTANTIATE_TEST_SUITE_P(Drivers, EsqlFailedStatementTest,
                         ::testing::Values(FailureCase{"sqlite", "", 0, 2},
                                           FailureCase{"mariadb", "", 0, 2},
                                           FailureCase{"postgresql", "", 0, 2},
                                           FailureCase{"postgresql", ";Protocol=7.4-2", 0, 2},
                                           FailureCase{"postgresql", ";Protocol=7.4-1", 0, 1},
                                           FailureCase{"postgresql", ";Protocol=7.4-0", -1, 0}),
                         [](const ::testing::TestParamInfo<FailureCase>& param_info) {
                             std::string name = param_info.param.database;
                             if (*param_info.param.options) {
                                 name += std::string("_rollback") + param_info.param.options[14];
                             }
                             return name;
                         });

// WHERE CURRENT OF of a cursor that reads its table's key goes to the
// driver as written. SQLite's and PostgreSQL's refuse it; MariaDB's rewrites
// it into a searched UPDATE by the values the cursor read: a row holding a
// NULL is not found. An UPDATE by the row's key does what it means on all
// three. (EsqlPositionedWriteTest: a cursor without the key is refused.)
struct PositionedCase {
    const char* name;
    const char* cursor;   // the cursor's columns and WHERE
    int mariadb_code;     // SQLCODE of the positioned UPDATE on MariaDB
    int mariadb_rows;     // its SQLERRD(3)
    const char* mariadb;  // NAME of rows 1, 2, 3 after it on MariaDB
};

const PositionedCase kPositionedCases[] = {
    {"RowWithANull", "ID, NAME FROM {} WHERE ID = 2", 100, 0, "ONE - THREE"},
    {"RowWithoutNull", "ID, NAME FROM {} WHERE ID = 3", 0, 1, "ONE - TWO"},
};

class EsqlPositionedUpdateTest
    : public EsqlTableTest,
      public ::testing::WithParamInterface<std::tuple<const char*, PositionedCase>> {
  protected:
    std::string database() const override { return std::get<0>(GetParam()); }
};

TEST_P(EsqlPositionedUpdateTest, ChangesWhatTheDriverMakesOfWhereCurrentOf) {
    const PositionedCase& param = std::get<1>(GetParam());
    EsqlProgram program;
    if (!Connect(program)) {
        GTEST_SKIP() << database() << " is not available";
    }
    MakeTable(program);
    std::string cursor = param.cursor;
    cursor.replace(cursor.find("{}"), 2, table_);
    HostStorage storage;
    HostItem name = storage.Text(12);
    name.indicator = storage.Indicator();
    HostItem id = storage.Integer();
    program.Exec("SELECT " + cursor, {}, "C1");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    program.Fetch("C1", {id, name});
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    program.Exec("UPDATE " + table_ + " SET NAME = 'TWO' WHERE CURRENT OF C1");
    std::string names = "ONE - THREE";
    if (database() == "sqlite") {
        EXPECT_EQ(program.code(), -1) << program.Outcome();
        EXPECT_NE(program.message().find("syntax error"), std::string::npos) << program.Outcome();
    } else if (database() == "postgresql") {
        EXPECT_EQ(program.code(), -1) << program.Outcome();
        EXPECT_NE(program.message().find("cursor \"c1\" does not exist"), std::string::npos)
            << program.Outcome();
    } else {
        EXPECT_EQ(program.code(), param.mariadb_code) << program.Outcome();
        EXPECT_EQ(program.rows(), param.mariadb_rows);
        names = param.mariadb;
    }
    program.Exec("CLOSE C1");
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(NameOf(program, 1) + " " + NameOf(program, 2) + " " + NameOf(program, 3), names);

    program.Exec("UPDATE " + table_ + " SET NAME = 'TWO' WHERE ID = 2");
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(program.rows(), 1);
    EXPECT_EQ(NameOf(program, 2), "TWO");
    DropTable(program);
}

INSTANTIATE_TEST_SUITE_P(
    Databases, EsqlPositionedUpdateTest,
    ::testing::Combine(::testing::Values("sqlite", "postgresql", "mariadb"),
                       ::testing::ValuesIn(kPositionedCases)),
    [](const ::testing::TestParamInfo<std::tuple<const char*, PositionedCase>>& param_info) {
        return std::string(std::get<0>(param_info.param)) + "_" +
               std::get<1>(param_info.param).name;
    });

// A positioned UPDATE or DELETE goes to the driver only where the cursor
// delivers its table's whole primary key: MariaDB's driver turns WHERE
// CURRENT OF into a statement matching the fetched values, which without
// the key changed every row of the table. The run time refuses the others
// itself, however the statement comes (directly, through EXECUTE
// IMMEDIATE, prepared), and the table stays as it was.
struct PositionedWrite {
    const char* name;
    const char* cursor;     // the cursor's columns
    const char* statement;  // {} the table
    const char* via;        // "", "immediate" or "prepared"
    bool refused;           // by the run time; else the driver's answer
};

const PositionedWrite kPositionedWrites[] = {
    {"DeleteWithoutKey", "N", "DELETE FROM {} WHERE CURRENT OF C4", "", true},
    {"UpdateWithoutKey", "N", "UPDATE {} SET V = 9 WHERE CURRENT OF C4", "", true},
    {"ImmediateDeleteWithoutKey", "N", "DELETE FROM {} WHERE CURRENT OF C4", "immediate", true},
    {"PreparedUpdateWithoutKey", "N", "UPDATE {} SET V = 9 WHERE CURRENT OF C4", "prepared", true},
    {"OtherTable", "ID, N", "DELETE FROM NOSUCH WHERE CURRENT OF C4", "", true},
    {"DeleteWithKey", "ID, N", "DELETE FROM {} WHERE CURRENT OF C4", "", false},
};

class EsqlPositionedWriteTest
    : public EsqlTableTest,
      public ::testing::WithParamInterface<std::tuple<const char*, PositionedWrite>> {
  protected:
    std::string database() const override { return std::get<0>(GetParam()); }
};

TEST_P(EsqlPositionedWriteTest, NeverChangesARowTheCursorDidNotDeliver) {
    const PositionedWrite& param = std::get<1>(GetParam());
    EsqlProgram program;
    if (!Connect(program)) {
        GTEST_SKIP() << database() << " is not available";
    }
    program.Exec("CREATE TABLE " + table_ +
                 " (ID INTEGER NOT NULL PRIMARY KEY, V INTEGER, N INTEGER)");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    for (const char* row : {"1, 0, 5", "2, 0, NULL", "3, 0, 7"}) {
        program.Exec("INSERT INTO " + table_ + " VALUES (" + row + ")");
        ASSERT_EQ(program.code(), 0) << program.Outcome();
    }
    HostStorage storage;
    HostItem id = storage.Integer();
    HostItem n = storage.Integer();
    n.indicator = storage.Indicator();
    program.Exec(std::string("SELECT ") + param.cursor + " FROM " + table_ + " ORDER BY ID", {},
                 "C4");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    if (std::string(param.cursor) == "N") {
        program.Fetch("C4", {n});
    } else {
        program.Fetch("C4", {id, n});
    }
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    std::string sql = param.statement;
    if (size_t at = sql.find("{}"); at != std::string::npos) {
        sql.replace(at, 2, table_);
    }
    const std::string via = param.via;
    bool sent = true;
    if (via == "immediate") {
        program.Exec("EXECUTE IMMEDIATE '" + sql + "'");
    } else if (via == "prepared") {
        program.Exec("PREPARE S1 FROM '" + sql + "'");
        sent = program.code() == 0;  // SQLite's driver refuses the text itself
        if (sent) {
            program.Exec("EXECUTE S1");
        }
    } else {
        program.Exec(sql);
    }
    const bool mariadb = database() == "mariadb";
    int left = 3;
    if (param.refused && sent) {
        EXPECT_EQ(program.Outcome(),
                  "-1 HY000 [KESTRUM][ESQL Runtime]Update by key: cursor C4 lacks its table's key");
    } else if (!param.refused) {
        // Where the key is read the driver has the statement: MariaDB's
        // deletes the row the cursor delivered, the others refuse.
        EXPECT_EQ(program.code(), mariadb ? 0 : -1) << program.Outcome();
        EXPECT_EQ(program.rows(), mariadb ? 1 : 0);
        left = mariadb ? 2 : 3;
    } else {
        EXPECT_EQ(program.code(), -1) << program.Outcome();
    }
    program.Exec("CLOSE C4");
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(Count(program), left);
    HostItem changed = storage.Text(12);
    program.Exec("SELECT COUNT(*) INTO ? FROM " + table_ + " WHERE V = 9", {changed});
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(Trimmed(changed), "0");
    // A positioned statement naming no open cursor goes nowhere either.
    program.Exec("DELETE FROM " + table_ + " WHERE CURRENT OF C4");
    EXPECT_EQ(program.Outcome(), "-1 HY000 [KESTRUM][ESQL Runtime]Invalid cursor name");
    EXPECT_EQ(Count(program), left);
    DropTable(program);
}

INSTANTIATE_TEST_SUITE_P(
    Databases, EsqlPositionedWriteTest,
    ::testing::Combine(::testing::Values("sqlite", "postgresql", "mariadb"),
                       ::testing::ValuesIn(kPositionedWrites)),
    [](const ::testing::TestParamInfo<std::tuple<const char*, PositionedWrite>>& param_info) {
        return std::string(std::get<0>(param_info.param)) + "_" +
               std::get<1>(param_info.param).name;
    });

// A failed CHECK or NOT NULL constraint has no common SQLSTATE: SQLite's
// driver answers HY000 for both, PostgreSQL 23514 and 23502, MariaDB 23000.
// Nothing is inserted either way.
TEST_P(EsqlDriverTest, AnswersConstraintFailuresWithEachDatabasesSqlstate) {
    EsqlProgram program;
    if (!Connect(program)) {
        GTEST_SKIP() << database() << " is not available";
    }
    program.Exec("CREATE TABLE " + table_ + " (ID INTEGER NOT NULL, Q INTEGER CHECK (Q >= 0))");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    const std::string expected = database() == "sqlite"       ? "HY000 HY000"
                                 : database() == "postgresql" ? "23514 23502"
                                                              : "23000 23000";
    program.Exec("INSERT INTO " + table_ + " VALUES (1, -1)");
    EXPECT_EQ(program.code(), -1) << program.Outcome();
    std::string states = program.state();
    program.Exec("INSERT INTO " + table_ + " VALUES (NULL, 1)");
    EXPECT_EQ(program.code(), -1) << program.Outcome();
    states += " " + program.state();
    EXPECT_EQ(states, expected);
    EXPECT_EQ(Count(program), 0);
    DropTable(program);
}

// An UPDATE that finds its row and leaves it as it was: MariaDB counts
// changed rows, so SQLCODE 100 and SQLERRD(3) 0, unless the connection
// string has OPTION=2 (found rows).
TEST_P(EsqlDriverTest, CountsAnUnchangedRowAsTheDriverCountsIt) {
    EsqlProgram program;
    if (!Connect(program)) {
        GTEST_SKIP() << database() << " is not available";
    }
    MakeTable(program);
    const std::string same = "UPDATE " + table_ + " SET NAME = 'ONE' WHERE ID = 1";
    program.Exec(same);
    if (database() == "mariadb") {
        EXPECT_EQ(program.Outcome(), "100 02000 ");
        EXPECT_EQ(program.rows(), 0);
        program.Exec("DISCONNECT");
        ASSERT_TRUE(Connect(program, ";OPTION=2"));
        program.Exec(same);
    }
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(program.rows(), 1);
    DropTable(program);
}

// A singleton SELECT leaves SQLERRD(3) at 0, with its row or without.
TEST_P(EsqlDriverTest, LeavesTheRowCountZeroAfterASingletonSelect) {
    EsqlProgram program;
    if (!Connect(program)) {
        GTEST_SKIP() << database() << " is not available";
    }
    MakeTable(program);
    EXPECT_EQ(NameOf(program, 3), "THREE");
    EXPECT_EQ(program.code(), 0);
    EXPECT_EQ(program.rows(), 0);
    HostStorage storage;
    HostItem name = storage.Text(12);
    program.Exec("SELECT NAME INTO ? FROM " + table_ + " WHERE ID = 9", {name});
    EXPECT_EQ(program.code(), 100) << program.Outcome();
    EXPECT_EQ(program.rows(), 0);
    DropTable(program);
}

// A scrolling FETCH takes TLM_FETCH_SCROLL and a scrollable cursor type
// (SQL_ATTR_CURSOR_TYPE 3, static); with the default forward-only type
// the driver refuses any orientation but next.
TEST_P(EsqlDriverTest, ScrollsOnlyWithAStaticCursor) {
    SetSetting("TLM_FETCH_SCROLL", 1);
    for (const bool static_cursor : {false, true}) {
        SetSetting("SQL_ATTR_CURSOR_TYPE", static_cursor ? 3 : 0);
        KSSQLEXITPROC();  // the settings are read again
        EsqlProgram program;
        if (!Connect(program)) {
            GTEST_SKIP() << database() << " is not available";
        }
        if (!static_cursor) {
            MakeTable(program);
        }
        HostStorage storage;
        HostItem offset = storage.Integer("3");
        HostItem id = storage.Integer();
        program.Exec("SELECT ID FROM " + table_ + " ORDER BY ID", {}, "C2");
        ASSERT_EQ(program.code(), 0) << program.Outcome();
        program.Fetch("C2", {offset, id}, 5);
        if (static_cursor) {
            EXPECT_EQ(program.code(), 0) << program.Outcome();
            EXPECT_EQ(*reinterpret_cast<std::int32_t*>(id.address), 3);
        } else {
            EXPECT_EQ(program.code(), -1) << program.Outcome();
            // SQLite's driver says so with a state of its own.
            EXPECT_EQ(program.state(), database() == "sqlite" ? "01000" : "HY106")
                << program.Outcome();
        }
        program.Exec("CLOSE C2");
        if (static_cursor) {
            DropTable(program);
        }
    }
}

// A CONNECT that fails: with TLM_DRIVER_COMPLETION 3 (the default)
// MariaDB's driver reports only that it could not show its dialog; with
// 0 (no prompt) it reports the reason. The others give their reason
// either way.
TEST_P(EsqlDriverTest, ReportsAFailedConnectByTheDriverCompletion) {
    std::string connection = ConnectionString(database());
    if (connection.empty()) {
        GTEST_SKIP() << database() << " is not available";
    }
    const std::string wrong = database() == "sqlite" ? connection + "/no/such/dir/x.db"
                                                     : connection + "x";  // the password
    const std::string reason = database() == "sqlite"       ? "HY000 [SQLite]connect failed"
                               : database() == "postgresql" ? "08001"
                                                            : "28000";
    for (const std::uint32_t completion : {3, 0}) {
        SetSetting("TLM_DRIVER_COMPLETION", completion);
        KSSQLEXITPROC();  // the settings are read again
        EsqlProgram program;
        program.Exec("CONNECT TO '" + wrong + "' AS BAD");
        EXPECT_EQ(program.code(), -1) << program.Outcome();
        const std::string outcome = program.Outcome().substr(3);  // after "-1 "
        if (database() == "mariadb" && completion == 3) {
            EXPECT_EQ(program.state(), "IM008");
            EXPECT_TRUE(outcome.ends_with("]Dialog failed")) << outcome;
        } else {
            EXPECT_EQ(outcome.substr(0, reason.size()), reason) << completion;
        }
        EXPECT_EQ(program.hdbc(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, EsqlDriverTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

}  // namespace
