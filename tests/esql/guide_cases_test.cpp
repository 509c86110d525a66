// What docs/embedded-sql.md tells of texts the run time reads, of
// timestamps, NULLs, open cursors at the end of a transaction and the
// answers PostgreSQL adds, each on SQLite, PostgreSQL and MariaDB.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "tests/esql/esql_fixture.h"
#include "tests/esql/esql_harness.h"

namespace {

using ks::test::EsqlProgram;
using ks::test::HostItem;
using ks::test::HostStorage;

std::string HeldText(const HostItem& item) {
    return {reinterpret_cast<const char*>(item.address), static_cast<size_t>(item.length)};
}

// The ODBC timestamp structure as a program holds it (COMP-5 fields).
struct TimestampImage {
    std::int16_t year;
    std::uint16_t month, day, hour, minute, second;
    std::uint32_t fraction;  // nanoseconds
};
static_assert(sizeof(TimestampImage) == 16);

TimestampImage TimestampIn(const HostItem& item) {
    TimestampImage image{};
    std::memcpy(&image, item.address, sizeof image);
    return image;
}

// A 16-byte host variable in the timestamp structure's form: SQL type
// `sql_type`, format 8 (the bytes as they are).
HostItem TimestampItem(HostStorage& storage, int sql_type) {
    HostItem item = storage.Text(16);
    item.sql_type = sql_type;
    item.precision = 26;
    item.format = 8;
    std::memset(item.address, 0, 16);
    return item;
}

class EsqlGuideTest : public ks::test::EsqlTest {
  protected:
    bool Connect(EsqlProgram& program, const std::string& database) {
        return ConnectTo(program, database);
    }
    std::string table_ = ks::test::UniqueName("guide");
};

class EsqlGuideDriverTest : public EsqlGuideTest,
                            public ::testing::WithParamInterface<const char*> {
  protected:
    std::string database() const { return GetParam(); }
};

// The statement reader refuses these characters outside literals and
// quoted names in every text it reads: a SELECT up to its FROM (a
// singleton SELECT whole), also when it comes through PREPARE. After the
// FROM of a cursor's SELECT the text goes to the driver as written.
TEST_P(EsqlGuideDriverTest, RefusesCharactersTheStatementReaderDoesNotKnow) {
    EsqlProgram program;
    if (!Connect(program, database())) {
        GTEST_SKIP() << database() << " is not available";
    }
    const std::string refused =
        "-1 42000 [KESTRUM][ESQL Runtime]This SQL statement contains a illegal character";
    HostStorage storage;
    HostItem value = storage.Text(24);
    for (const char* character : {"@", "#", "$", "!", "\\", "`", "~"}) {
        const std::string word = std::string("1") + character;
        program.Exec("SELECT " + word + " FROM T", {}, "C1");
        EXPECT_EQ(program.Outcome(), refused) << "cursor " << character;
        program.Exec("SELECT 1 INTO ? FROM T WHERE 1 <> " + word, {value});
        EXPECT_EQ(program.Outcome(), refused) << "singleton " << character;
        program.Exec("PREPARE S1 FROM 'SELECT " + word + "'");
        EXPECT_EQ(program.Outcome(), refused) << "prepared " << character;
    }
    program.Exec("SELECT @@SESSION.autocommit", {}, "C1");
    EXPECT_EQ(program.Outcome(), refused);
    // What works: the expression after the FROM, in a derived table.
    const bool mariadb = database() == "mariadb";
    program.Exec(std::string("SELECT V FROM (SELECT ") + (mariadb ? "@@SESSION.autocommit" : "~5") +
                     " AS V) AS X",
                 {}, "C1");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    program.Fetch("C1", {value});
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(HeldText(value).substr(0, 2), mariadb ? "1 " : "-6");
    program.Exec("CLOSE C1");
    // A quoted name in place of MariaDB's backquotes: sent in the driver's quotes.
    program.Exec("SELECT \"V\" INTO ? FROM (SELECT 7 AS \"V\") AS X", {value});
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    EXPECT_EQ(HeldText(value).substr(0, 2), "7 ");
    // Of an UPDATE only the first word is read: the driver runs the rest.
    ASSERT_NO_FATAL_FAILURE(Run(program, "CREATE TABLE " + table_ + " (A INTEGER)"));
    program.Exec("UPDATE " + table_ + " SET A = ~A");
    EXPECT_EQ(program.Outcome(), "100 02000 ");
    Run(program, "DROP TABLE " + table_);
}

// A TIMESTAMP comes as text into a PIC X(26), or into the 16-byte
// timestamp structure bound as BINARY (-2) or TIMESTAMP (93) with format
// 8; a PIC X(19) is too short for the fraction. The fraction is kept as
// the column keeps it: to the microsecond in TIMESTAMP (DATETIME(6) on
// MariaDB), rounded by PostgreSQL's TIMESTAMP(0), cut by MariaDB's
// DATETIME, and as it was written by SQLite, which keeps the text (its
// driver writes a structure sent to it to the millisecond).
TEST_P(EsqlGuideDriverTest, FetchesATimestampAsTextOrAsTheStructure) {
    EsqlProgram program;
    if (!Connect(program, database())) {
        GTEST_SKIP() << database() << " is not available";
    }
    const bool mariadb = database() == "mariadb";
    ASSERT_NO_FATAL_FAILURE(Run(program, "CREATE TABLE " + table_ + " (ID INTEGER, T " +
                                             (mariadb ? "DATETIME(6)" : "TIMESTAMP") + ", T0 " +
                                             (mariadb ? "DATETIME" : "TIMESTAMP(0)") + ")"));
    ASSERT_NO_FATAL_FAILURE(Run(program, "INSERT INTO " + table_ +
                                             " VALUES (1, '2024-05-06 07:08:09.623456', "
                                             "'2024-05-06 07:08:09.623456')"));
    HostStorage storage;
    HostItem sent = TimestampItem(storage, 93);
    const TimestampImage value{2024, 5, 6, 7, 8, 9, 623456000};
    std::memcpy(sent.address, &value, sizeof value);
    program.Exec("INSERT INTO " + table_ + " VALUES (2, ?, ?)", {sent, sent});
    ASSERT_EQ(program.code(), 0) << program.Outcome();

    // SQLite's driver writes a sent structure's fraction to the millisecond.
    const bool sqlite = database() == "sqlite";
    const std::string kept_by_t0 = database() == "postgresql" ? "2024-05-06 07:08:10       "
                                   : mariadb                  ? "2024-05-06 07:08:09       "
                                                              : "2024-05-06 07:08:09.623456";
    for (const char* id : {"1", "2"}) {
        const std::string where = std::string(" FROM ") + table_ + " WHERE ID = " + id;
        HostItem text = storage.Text(26);
        program.Exec("SELECT T INTO ?" + where, {text});
        EXPECT_EQ(program.Outcome(), "0 00000 ") << id;
        const bool milliseconds = sqlite && *id == '2';
        EXPECT_EQ(HeldText(text),
                  milliseconds ? "2024-05-06 07:08:09.623   " : "2024-05-06 07:08:09.623456")
            << id;
        program.Exec("SELECT T0 INTO ?" + where, {text});
        EXPECT_EQ(program.code(), 0) << program.Outcome();
        EXPECT_EQ(HeldText(text), milliseconds ? "2024-05-06 07:08:09.623   " : kept_by_t0) << id;
        for (const int sql_type : {-2, 93}) {
            HostItem fetched = TimestampItem(storage, sql_type);
            program.Exec("SELECT T INTO ?" + where, {fetched});
            EXPECT_EQ(program.code(), 0) << program.Outcome();
            const TimestampImage image = TimestampIn(fetched);
            EXPECT_EQ(std::make_tuple(image.year, image.month, image.day, image.hour, image.minute,
                                      image.second, image.fraction),
                      std::make_tuple(std::int16_t{2024}, 5, 6, 7, 8, 9,
                                      milliseconds ? 623000000u : 623456000u))
                << id << " as " << sql_type;
        }
        HostItem short_text = storage.Text(19);
        short_text.indicator = storage.Indicator();
        program.Exec("SELECT T INTO ?" + where, {short_text});
        EXPECT_EQ(program.code(), 1) << program.Outcome();
        EXPECT_EQ(program.state(), "01004");
        EXPECT_EQ(HeldText(short_text), "2024-05-06 07:08:09");
        EXPECT_EQ(*short_text.indicator, milliseconds ? 23 : 26);
    }
    Run(program, "DROP TABLE " + table_);
}

// A NULL fetched into a number sets its indicator to -1 and leaves the
// number as it was.
TEST_P(EsqlGuideDriverTest, LeavesANumberAsItWasWhenItsValueIsNull) {
    EsqlProgram program;
    if (!Connect(program, database())) {
        GTEST_SKIP() << database() << " is not available";
    }
    ASSERT_NO_FATAL_FAILURE(Run(program, "CREATE TABLE " + table_ + " (ID INTEGER, N INTEGER)"));
    ASSERT_NO_FATAL_FAILURE(Run(program, "INSERT INTO " + table_ + " VALUES (1, NULL)"));
    HostStorage storage;
    HostItem number = storage.Integer("77");
    number.indicator = storage.Indicator(5);
    program.Exec("SELECT N INTO ? FROM " + table_ + " WHERE ID = 1", {number});
    EXPECT_EQ(program.Outcome(), "0 00000 ");
    EXPECT_EQ(*number.indicator, -1);
    std::int32_t held = 0;
    std::memcpy(&held, number.address, sizeof held);
    EXPECT_EQ(held, 77);
    Run(program, "DROP TABLE " + table_);
}

// PostgreSQL answers a DROP TABLE IF EXISTS of a missing table with its
// notice: SQLCODE 1, SQLSTATE "00000". With SQL_ATTR_CURSOR_TYPE 3 it
// answers the statements it is sent as written with SQLCODE 1, "01S02";
// a cursor's OPEN and a singleton SELECT with 0.
struct AddedAnswer {
    const char* sql;  // "{}" for the table
    const char* postgresql;
    const char* postgresql_static;
};

const AddedAnswer kAddedAnswers[] = {
    {"DROP TABLE IF EXISTS {}", "1 00000", "1 00000"},
    {"CREATE TABLE {} (ID INTEGER)", "0 00000", "1 01S02"},
    {"INSERT INTO {} VALUES (1)", "0 00000", "1 01S02"},
    {"SELECT COUNT(*) INTO ? FROM {}", "0 00000", "0 00000"},
    {"SELECT ID FROM {}", "0 00000", "0 00000"},  // OPEN of the cursor C1
    {"CLOSE C1", "0 00000", "0 00000"},
    {"DROP TABLE {}", "0 00000", "1 01S02"},
};

TEST_P(EsqlGuideDriverTest, AnswersWhatPostgresqlAddsAsSuccessWithInformation) {
    const bool postgresql = database() == "postgresql";
    for (const std::uint32_t cursor_type : {0, 3}) {
        SetSetting("SQL_ATTR_CURSOR_TYPE", cursor_type);
        KSSQLEXITPROC();  // the settings are read again
        EsqlProgram program;
        if (!Connect(program, database())) {
            GTEST_SKIP() << database() << " is not available";
        }
        HostStorage storage;
        HostItem count = storage.Text(8);
        for (const AddedAnswer& answer : kAddedAnswers) {
            std::string sql = answer.sql;
            if (const size_t at = sql.find("{}"); at != std::string::npos) {
                sql.replace(at, 2, table_);
            }
            const bool singleton = sql.find("INTO ?") != std::string::npos;
            const bool cursor = sql.starts_with("SELECT ID");
            program.Exec(sql, singleton ? std::vector<HostItem>{count} : std::vector<HostItem>{},
                         cursor ? "C1" : "");
            const std::string wanted = !postgresql        ? "0 00000"
                                       : cursor_type == 3 ? answer.postgresql_static
                                                          : answer.postgresql;
            EXPECT_EQ(program.Outcome().substr(0, 7), wanted)
                << sql << ", cursor type " << cursor_type << ": " << program.Outcome();
        }
        program.Exec("DISCONNECT MAIN");
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, EsqlGuideDriverTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

// A cursor stays open across COMMIT and ROLLBACK, with autocommit on and
// off: the next FETCH reads the next row.
class EsqlOpenCursorTest
    : public EsqlGuideTest,
      public ::testing::WithParamInterface<std::tuple<const char*, std::uint32_t>> {};

TEST_P(EsqlOpenCursorTest, StaysOpenAcrossCommitAndRollback) {
    const auto [database, autocommit] = GetParam();
    SetSetting("SQL_ATTR_AUTOCOMMIT", autocommit);
    EsqlProgram program;
    if (!Connect(program, database)) {
        GTEST_SKIP() << database << " is not available";
    }
    ASSERT_NO_FATAL_FAILURE(Run(program, "CREATE TABLE " + table_ + " (ID INTEGER)"));
    for (const char* id : {"1", "2", "3"}) {
        ASSERT_NO_FATAL_FAILURE(Run(program, "INSERT INTO " + table_ + " VALUES (" + id + ")"));
    }
    ASSERT_NO_FATAL_FAILURE(Run(program, "COMMIT"));
    HostStorage storage;
    HostItem id = storage.Integer();
    program.Exec("SELECT ID FROM " + table_ + " ORDER BY ID", {}, "C1");
    ASSERT_EQ(program.code(), 0) << program.Outcome();
    std::int32_t read = 0;
    for (const char* end : {"", "COMMIT", "ROLLBACK"}) {
        if (*end != '\0') {
            program.Exec(end);
            EXPECT_EQ(program.code(), 0) << end << ": " << program.Outcome();
        }
        program.Fetch("C1", {id});
        EXPECT_EQ(program.code(), 0) << "after " << end << ": " << program.Outcome();
        std::memcpy(&read, id.address, sizeof read);
        EXPECT_EQ(read, end[0] == '\0' ? 1 : end[0] == 'C' ? 2 : 3) << "after " << end;
    }
    program.Exec("CLOSE C1");
    EXPECT_EQ(program.code(), 0) << program.Outcome();
    Run(program, "DROP TABLE " + table_);
    Run(program, "COMMIT");
}

INSTANTIATE_TEST_SUITE_P(
    Databases, EsqlOpenCursorTest,
    ::testing::Combine(::testing::Values("sqlite", "postgresql", "mariadb"),
                       ::testing::Values(1u, 0u)),
    [](const ::testing::TestParamInfo<std::tuple<const char*, std::uint32_t>>& param_info) {
        return std::string(std::get<0>(param_info.param)) +
               (std::get<1>(param_info.param) == 1 ? "_autocommit" : "_manual");
    });

}  // namespace
