// Statements a stranger might send the engine: huge counts (columns, IN and
// VALUES lists, ANDs, additions), deep nesting of every kind, literals and
// names far beyond their limits, LIKE patterns that make a naive matcher
// backtrack; and values at the edges of every type, stored in each file
// type. Each must end within its time limit with the right rows or a clean
// error with its SQLSTATE; a value that does not fit writes nothing.
#include <chrono>
#include <string>

#include "tests/execution/execution_fixture.h"
#include "tests/support/bounded_run.h"
#include "tests/support/long_statements.h"
#include "tests/support/sanitizers.h"

namespace ks::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr auto kTimeLimit = std::chrono::seconds(kThreadSanitizer    ? 240
                                                 : kAddressSanitizer ? 120
                                                                     : 30);

// How many of a thing a huge statement holds: fewer under the sanitizers,
// still far beyond every limit, so that the program stays within its time.
constexpr int kHuge = kThreadSanitizer || kAddressSanitizer ? 30000 : 100000;

// What a statement must give: its first row's first value and number of
// rows, or the SQLSTATE of its first error.
struct HostileCase {
    const char* name;
    std::string sql;
    const char* state;  // empty: it succeeds
    std::string first = "";
    std::size_t rows = 1;
};

class Hostile : public EngineTest, public ::testing::WithParamInterface<FileKind> {
  protected:
    void SetUp() override {
        if (!KindAvailable(GetParam())) {
            GTEST_SKIP() << "no " << GetParam().label << " files in this build";
        }
        Start("", GetParam());
    }

    void Check(const HostileCase& c) {
        SCOPED_TRACE(c.name);
        std::vector<Row> rows;
        RunBounded([&] { rows = Run(c.sql); }, kTimeLimit);
        const bool failed = !rows.empty() && !rows.back().empty() && rows.back()[0] == "error:";
        if (*c.state != '\0') {
            ASSERT_TRUE(failed) << ::testing::PrintToString(rows).substr(0, 200);
            // The error among the messages (a warning may come first).
            EXPECT_THAT(rows.back(), Contains(StartsWith(c.state)));
            for (const std::string& message : rows.back()) {
                EXPECT_LT(message.size(), 1000u) << "the message repeats the input whole";
            }
            return;
        }
        ASSERT_FALSE(failed) << ::testing::PrintToString(rows.back()).substr(0, 300);
        ASSERT_EQ(rows.size(), c.rows);
        ASSERT_FALSE(rows[0].empty());
        EXPECT_EQ(rows[0][0], c.first);
    }
};

// Parsing, compiling and planning do not depend on the file type: these run
// on temporary files only.
TEST_P(Hostile, HugeAndDeepStatementsEndWithRowsOrACleanError) {
    if (GetParam().type != 11) {
        GTEST_SKIP() << "the statements' shape does not depend on the file type";
    }
    Table("CREATE TABLE T (ID INTEGER, S VARCHAR(20), PRIMARY KEY (ID))",
          {"INSERT INTO T VALUES (1, 'ab')", "INSERT INTO T VALUES (2, 'cd')"});
    const std::string where = " FROM T WHERE ID = 1";
    const HostileCase cases[] = {
        {"many result columns", "SELECT " + Repeated("ID", kHuge, ",") + where, "", "1"},
        {"a long IN list", "SELECT ID FROM T WHERE ID IN (" + Numbers(kHuge) + ")", "", "1", 2},
        {"many additions", "SELECT " + Repeated("1", kHuge, "+") + where, "",
         std::to_string(kHuge)},
        {"many ANDs", "SELECT ID FROM T WHERE " + Repeated("ID = 2", kHuge, " AND "), "", "2"},
        {"many values for one column", "INSERT INTO T (ID) VALUES (" + Numbers(kHuge) + ")",
         "21S01"},
        {"many nested parentheses",
         "SELECT ID FROM T WHERE " + Repeated("(", kHuge) + "ID = 1" + Repeated(")", kHuge),
         "42000"},
        {"many nested functions",
         "SELECT " + Repeated("{fn ABS(", kHuge) + "ID" + Repeated(")}", kHuge) + where, "42000"},
        {"many nested signs",
         "SELECT " + Repeated("-(", kHuge) + "ID" + Repeated(")", kHuge) + where, "42000"},
        {"20,000 nested CASEs",
         "SELECT " + Repeated("CASE WHEN ID = 1 THEN ", 20000) + "1" +
             Repeated(" ELSE 0 END", 20000) + where,
         "42000"},
        {"5,000 nested IN subqueries",
         "SELECT ID FROM T WHERE ID IN " + Repeated("(SELECT ID FROM T WHERE ID IN ", 5000) +
             "(1)" + Repeated(")", 5000),
         "42000"},
        {"a literal of 10 MB", "SELECT ID FROM T WHERE S = '" + std::string(10000000, 'x') + "'",
         "HY000"},
        {"a long name", "SELECT " + std::string(kHuge, 'N') + " FROM T", "HY000"},
        {"a long delimited name", "SELECT \"" + std::string(kHuge, 'N') + "\" FROM T", "HY000"},
        {"a LIKE pattern of 50,000 %",
         "SELECT ID FROM T WHERE S LIKE '" + std::string(50000, '%') + "'", "HY000"},
        {"ORDER BY many columns", "SELECT ID FROM T ORDER BY " + Repeated("ID", kHuge, ","),
         "HY000"},
    };
    for (const HostileCase& c : cases) {
        Check(c);
    }
}

// The longest patterns a literal holds, over a text of 30,000 characters
// that almost matches: a matcher that backtracks through every way of
// placing the %s does not end.
TEST_P(Hostile, LikePatternsEndOnLongTexts) {
    if (GetParam().type != 11) {
        GTEST_SKIP() << "matching does not depend on the file type";
    }
    Table("CREATE TABLE L (ID INTEGER, S VARCHAR(30000), PRIMARY KEY (ID))",
          {"INSERT INTO L VALUES (1, 'a')"});
    ASSERT_EQ(Run("UPDATE L SET S = {fn REPEAT('a', 30000)}"), Rows({{"1"}}));
    const std::string query = "SELECT ID FROM L WHERE S LIKE '";
    const HostileCase cases[] = {
        {"%a 127 times", query + Repeated("%a", 127) + "'", "", "1"},
        {"%a 126 times, then b", query + Repeated("%a", 126) + "b'", "", "", 0},
        {"254 %, then b", query + std::string(254, '%') + "b'", "", "", 0},
        {"_% 127 times, then b", query + Repeated("_%", 127) + "b'", "", "", 0},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Row> rows;
        RunBounded([&] { rows = Run(c.sql); }, kTimeLimit);
        EXPECT_EQ(rows, c.rows == 0 ? Rows({}) : Rows({{c.first}}));
    }
}

// A value at its type's edge goes in and compares back exactly; one beyond
// it is refused and nothing is written.
TEST_P(Hostile, ValuesAtTheEdgesOfTheirTypes) {
    Table(
        "CREATE TABLE E (ID INTEGER, AI INTEGER, ASI SMALLINT, AD DECIMAL(18,0), "
        "AM DECIMAL(18,2), AF DOUBLE, AR REAL, ADT DATE, ATS TIMESTAMP, AC CHAR(5), "
        "PRIMARY KEY (ID))");
    const struct {
        const char* column;
        const char* literal;
        const char* state;  // empty: stored
    } values[] = {
        {"AI", "-2147483648", ""},
        {"AI", "2147483647", ""},
        {"AI", "2147483648", "22003"},
        {"AI", "-2147483649", "22003"},
        {"ASI", "-32768", ""},
        {"ASI", "32768", "22003"},
        {"AD", "999999999999999999", ""},
        {"AD", "-999999999999999999", ""},
        {"AD", "1000000000000000000", "22003"},
        {"AD", "-9223372036854775808", "22003"},
        {"AD", "99999999999999999999999999999999999999999", "22003"},
        {"AM", "9999999999999999.99", ""},
        {"AM", "-0.01", ""},
        {"AM", "10000000000000000", "22003"},
        {"AF", "1e308", ""},
        {"AF", "-1e308", ""},
        {"AF", "1e309", "42000"},
        {"AR", "1e39", "22003"},
        {"ADT", "{d '9999-12-31'}", ""},
        {"ADT", "{d '0001-01-01'}", ""},
        {"ADT", "{d '10000-01-01'}", "22018"},
        {"ADT", "{d '2023-02-29'}", "22008"},
        {"ATS", "{ts '9999-12-31 23:59:59.999999'}", ""},
        {"AC", "'abcde'", ""},
        {"AC", "'abcdef'", "22001"},
    };
    int id = 0;
    for (const auto& v : values) {
        ++id;
        SCOPED_TRACE(std::string(v.column) + " = " + v.literal);
        const std::string number = std::to_string(id);
        std::vector<Row> inserted;
        RunBounded(
            [&] {
                inserted = Run("INSERT INTO E (ID, " + std::string(v.column) + ") VALUES (" +
                               number + ", " + v.literal + ")");
            },
            kTimeLimit);
        const std::vector<Row> found =
            Run("SELECT ID FROM E WHERE ID = " + number + " AND " + v.column + " = " + v.literal);
        if (*v.state == '\0') {
            EXPECT_EQ(inserted, Rows({{"1"}}));
            EXPECT_EQ(found, Rows({{number}}));
            continue;
        }
        ASSERT_FALSE(inserted.empty());
        ASSERT_GE(inserted.back().size(), 2u);
        EXPECT_EQ(inserted.back()[0], "error:");
        EXPECT_THAT(inserted.back()[1], StartsWith(v.state));
        EXPECT_EQ(Run("SELECT ID FROM E WHERE ID = " + number), Rows({}));
    }
    // Arithmetic on the stored edges goes beyond them: an error, not a
    // value wrapped around.
    const struct {
        const char* expression;
        const char* state;
    } beyond[] = {
        {"AI - 1", "22003"},  {"-AI", "22003"},     {"AI / -1", "22003"}, {"AI * 2", "22003"},
        {"AD * 10", "22003"}, {"AF * 10", "22003"}, {"AD * AD", "22003"}, {"{fn ABS(AI)}", "HY000"},
    };
    for (const auto& b : beyond) {
        SCOPED_TRACE(b.expression);
        const std::vector<Row> rows =
            Run(std::string("SELECT ") + b.expression + " FROM E WHERE ID IN (1, 7, 15)");
        ASSERT_FALSE(rows.empty());
        ASSERT_GE(rows.back().size(), 2u);
        EXPECT_EQ(rows.back()[0], "error:");
        EXPECT_THAT(rows.back()[1], HasSubstr(b.state));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, Hostile, ::testing::ValuesIn(kFileKinds),
                         [](const auto& param_info) {
                             std::string label = param_info.param.label;
                             std::erase(label, '-');
                             return label;
                         });

}  // namespace
}  // namespace ks::test
