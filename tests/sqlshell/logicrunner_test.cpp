// The script runner against a scripted engine: what passes, what fails and
// how it is reported, conditions, the "missing" mark, labels and hashes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/sqlshell/cells.h"
#include "tools/sqlshell/logicrunner.h"
#include "tools/sqlshell/logicvalues.h"

namespace ks::sqlshell {
namespace {

using test::Integer;
using test::Text;

using ::testing::HasSubstr;

// Answers each statement text with the outcome given for it; any other text
// fails with "42000".
class ScriptedEngine : public Engine {
  public:
    // Keyed by the exact statement text, so a script must spell a statement just as the test
    // registered it.
    std::map<std::string, Outcome> outcomes;
    std::vector<std::string> ran;

    // Returns a copy of the registered outcome, so a statement can run many times with the same
    // result. The text is logged before the lookup, which lets a test prove that a skipped record
    // did not reach the engine.
    Outcome Run(std::string_view sql) override {
        ran.emplace_back(sql);
        const auto found = outcomes.find(std::string(sql));
        if (found != outcomes.end()) {
            return found->second;
        }
        Outcome failed;
        failed.error = true;
        failed.messages.push_back({"42000", "Syntax error", true});
        return failed;
    }
    void SetUser(std::string_view user) override { users.emplace_back(user); }
    Outcome OpenCursor(std::string_view name, std::string_view sql) override {
        ran.push_back("open " + std::string(name) + ": " + std::string(sql));
        return Run(sql);
    }
    // The name alone picks the result, whether or not the cursor was opened: C1 gives one row, BAD
    // an error, and other names a result without rows.
    Outcome FetchCursor(std::string_view name) override {
        ran.push_back("fetch " + std::string(name));
        Outcome outcome;
        outcome.has_rows = true;
        if (name == "C1") {
            outcome.rows.push_back({Integer(1)});
        } else if (name == "BAD") {
            outcome.error = true;
            outcome.messages.push_back({"24000", "Invalid cursor state", true});
        }
        return outcome;
    }
    std::vector<std::string> users;
    // The names that conditions are matched against: skipif kestrum skips here and onlyif temp
    // runs, while isam, mysql and mssql do not match.
    bool Answers(std::string_view name) const override {
        return name == "kestrum" || name == "temp";
    }

    // The column count comes from the first row, so it is read before the rows are moved away; a
    // result without rows counts as one column, which fits queries with a single type letter.
    void Rows(const std::string& sql, std::vector<Row> rows) {
        Outcome& outcome = outcomes[sql];
        outcome.has_rows = true;
        outcome.columns = rows.empty() ? 1 : static_cast<int>(rows[0].size());
        outcome.rows = std::move(rows);
    }
    void Count(const std::string& sql, long count) { outcomes[sql].rowcount = count; }
    // Puts a warning before the error and a second error after it, so that a test can tell
    // matching on the first error from matching on the first message or on a later one.
    void Fails(const std::string& sql, const std::string& state, const std::string& text) {
        Outcome& outcome = outcomes[sql];
        outcome.error = true;
        outcome.messages.push_back({"01004", "Data truncated", false});
        outcome.messages.push_back({state, text, true});
        outcome.messages.push_back({"HY000", "Follows from the first", true});
    }
};

class LogicRunner : public ::testing::Test {
  protected:
    // Each call starts with an empty report and a new runner, so nothing the runner remembers
    // carries over, while engine_ keeps its outcomes and logs. The script is read from memory;
    // t.test is just the name that the report puts before each line number.
    RunCounts Run(const std::string& script) {
        report_.str("");
        ScriptRunner runner(engine_, report_);
        return runner.Run(ReadScript(script), "t.test");
    }
    std::string report() const { return report_.str(); }

    ScriptedEngine engine_;
    std::ostringstream report_;
};

TEST_F(LogicRunner, StatementsPassAndFailAsExpected) {
    engine_.Count("DELETE FROM T", 2);
    engine_.Fails("DROP TABLE X", "42S02", "Table not found  \"X\"");
    const RunCounts counts =
        Run("statement ok\nDELETE FROM T\n\n"
            "statement count 2\nDELETE FROM T\n\n"
            "statement error\nDROP TABLE X\n\n"
            "statement error 42S02\nDROP TABLE X\n\n"
            "statement error 42S02 not found  \"X\"\nDROP TABLE X\n\n"
            // Failures from here on.
            "statement ok\nDROP TABLE X\n\n"
            "statement count 3\nDELETE FROM T\n\n"
            "statement error\nDELETE FROM T\n\n"
            "statement error 42000\nDROP TABLE X\n\n"
            "statement error 42S02 No privilege\nDROP TABLE X\n\n"
            "statement error HY000\nDROP TABLE X\n");
    EXPECT_EQ(counts.passed, 5);
    EXPECT_EQ(counts.failed, 6);
    EXPECT_FALSE(counts.ok());
    EXPECT_THAT(report(), HasSubstr("t.test:16: statement failed:\n    01004 Data truncated\n"
                                    "    42S02 Table not found  \"X\"\n"
                                    "    HY000 Follows from the first\n"));
    EXPECT_THAT(report(), HasSubstr("t.test:19: statement touched 2 rows, expected 3\n"));
    EXPECT_THAT(report(), HasSubstr("t.test:22: statement succeeded, expected an error\n"));
    EXPECT_THAT(report(), HasSubstr("t.test:25: statement failed otherwise than expected (42000)"));
    EXPECT_THAT(report(),
                HasSubstr("t.test:28: statement failed otherwise than expected (42S02 \"No "
                          "privilege\")"));
    // Only the first error counts.
    EXPECT_THAT(report(), HasSubstr("t.test:31: statement failed otherwise than expected (HY000)"));
}

// The same two rows are checked under each sort mode. Rowsort orders whole rows, and its expected
// lines may hold a full row each; valuesort orders the four values regardless of row, giving 1, 2,
// a b, b. An empty result passes with or without the dashes.
TEST_F(LogicRunner, QueriesCompareValuesRowsAndHashes) {
    engine_.Rows("SELECT A, B FROM T", {{Integer(2), Text("b")}, {Integer(1), Text("a b")}});
    engine_.Rows("SELECT A FROM E", {});
    const RunCounts counts =
        Run("query IT nosort\nSELECT A, B FROM T\n----\n2\nb\n1\na b\n\n"
            "query IT rowsort\nSELECT A, B FROM T\n----\n1 a b\n2 b\n\n"
            "query IT valuesort\nSELECT A, B FROM T\n----\n1\n2\na b\nb\n\n"
            "query IT\nSELECT A, B FROM T\n----\n4 values hashing to "
            "01c6561bf9c1c99c582247a9728aadcd\n\n"
            "query I\nSELECT A FROM E\n\n"
            "query I\nSELECT A FROM E\n----\n\n"
            // Failures from here on.
            "query IT\nSELECT A, B FROM T\n----\n1\na b\n2\nb\n\n"
            "query I\nSELECT A, B FROM T\n----\n2\nb\n1\na b\n\n"
            "query I\nSELECT A FROM E\n----\n0\n\n"
            "query I\nSELECT A FROM X\n\n");
    EXPECT_EQ(counts.passed, 6) << report();
    EXPECT_EQ(counts.failed, 4);
    EXPECT_THAT(report(), HasSubstr("t.test:35: query result differs (line 38)\n"
                                    "  expected:\n    1\n    a b\n    2\n    b\n"
                                    "  actual:\n    2 b\n    1 a b\n"));
    // The values themselves would match here; one type letter against two columns is what fails
    // the record.
    EXPECT_THAT(report(), HasSubstr("t.test:43: query gave 2 columns, its types 1\n"));
    EXPECT_THAT(report(), HasSubstr("  actual:\n    (no rows)\n"));
    EXPECT_THAT(report(), HasSubstr("t.test:56: query failed:\n    42000 Syntax error\n"));
}

// The hash depends on the order of the values: 1, 2 passes and 2, 1 fails. The report then shows
// the actual result as a hash too, for comparison with the expected line.
TEST_F(LogicRunner, AHashLineIsComputedTheSameWay) {
    engine_.Rows("SELECT A FROM T", {{Integer(1)}, {Integer(2)}});
    EXPECT_EQ(Run("query I\nSELECT A FROM T\n----\n" + HashLine({"1", "2"}) + "\n").passed, 1);
    EXPECT_EQ(Run("query I\nSELECT A FROM T\n----\n" + HashLine({"2", "1"}) + "\n").failed, 1);
    EXPECT_THAT(report(), HasSubstr("actual:\n    " + HashLine({"1", "2"})));
}

// Both tables hold 1 and 2, in opposite order. Sorted by row, the first two queries agree on 1, 2;
// the third, unsorted, gives 2, 1 and so breaks the label.
TEST_F(LogicRunner, QueriesOfOneLabelMustAgree) {
    engine_.Rows("SELECT A FROM T1", {{Integer(1)}, {Integer(2)}});
    engine_.Rows("SELECT A FROM T2", {{Integer(2)}, {Integer(1)}});
    const RunCounts counts =
        Run("query I rowsort same\nSELECT A FROM T1\n\n"
            "query I rowsort same\nSELECT A FROM T2\n\n"
            "query I nosort same\nSELECT A FROM T2\n");
    // Without expected values the first two give no rows as expected: they
    // fail on the values, the third on the label as well.
    EXPECT_EQ(counts.failed, 3);
    EXPECT_THAT(report(), HasSubstr("t.test:7: query of label same differs from its first"));
}

// NEVER has no outcome and would fail if it ran. The conditions on a record must all hold, as they
// do for the DELETE under onlyif temp and skipif isam.
TEST_F(LogicRunner, ConditionsSkipAndHaltStops) {
    engine_.Count("DELETE FROM T", 0);
    const RunCounts counts =
        Run("skipif kestrum\nstatement ok\nNEVER\n\n"
            "onlyif mysql # not us\nstatement ok\nNEVER\n\n"
            "onlyif temp\nskipif isam\nstatement ok\nDELETE FROM T\n\n"
            "onlyif mssql\nhalt\n\n"
            "user alice\n\n"
            "skipif temp\nuser bob\n\n"
            "statement ok\nDELETE FROM T\n\n"
            "halt\n\n"
            "statement ok\nNEVER\n");
    EXPECT_EQ(counts.passed, 2);
    // Two statements, the halt for mssql and the change to bob are skipped; the record after the
    // halt that takes effect is not counted at all.
    EXPECT_EQ(counts.skipped, 4);
    EXPECT_EQ(engine_.users, std::vector<std::string>{"alice"});
    EXPECT_EQ(counts.failed, 0);
    EXPECT_TRUE(counts.halted);
    EXPECT_TRUE(counts.ok());
    EXPECT_EQ(engine_.ran, (std::vector<std::string>{"DELETE FROM T", "DELETE FROM T"}));
}

// A record marked missing still runs, and its failure is counted apart without a word in the
// report. Another condition can still rule it out: skipif temp makes the third record skipped, not
// missing.
TEST_F(LogicRunner, MissingRecordsCountApartAndMustNotPass) {
    engine_.Count("DELETE FROM T", 0);
    RunCounts counts =
        Run("onlyif missing\nstatement ok\nNOT YET\n\n"
            "onlyif missing\nquery I\nNOT YET\n----\n1\n\n"
            "onlyif missing\nskipif temp\nstatement ok\nNOT YET\n");
    EXPECT_EQ(counts.missing, 2);
    EXPECT_EQ(counts.skipped, 1);
    EXPECT_EQ(counts.failed, 0);
    EXPECT_TRUE(counts.ok());
    EXPECT_EQ(report(), "");

    // Marked for another file type: an ordinary record here.
    counts =
        Run("onlyif missing-isam\nstatement ok\nNOT YET\n\n"
            "onlyif missing-temp\nstatement ok\nNOT YET\n\n"
            "onlyif missing-\nstatement ok\nDELETE FROM T\n");
    // The engine answers to temp: missing-isam leaves an ordinary record, which fails;
    // missing-temp marks one as missing; and missing- with no name behind it is an unmatched
    // condition, so its DELETE is skipped although it would pass.
    EXPECT_EQ(counts.failed, 1);
    EXPECT_EQ(counts.missing, 1);
    EXPECT_EQ(counts.skipped, 1);
    EXPECT_THAT(report(), HasSubstr("t.test:2: statement failed"));

    counts = Run("onlyif missing\nstatement ok\nDELETE FROM T\n");
    EXPECT_EQ(counts.now_passing, 1);
    EXPECT_FALSE(counts.ok());
    EXPECT_THAT(report(), HasSubstr("t.test:2: passes now: drop its \"onlyif missing\" line"));
}

TEST_F(LogicRunner, CursorsOpenAndFetch) {
    engine_.Rows("SELECT A FROM T FOR UPDATE", {{Integer(1)}});
    const RunCounts counts =
        Run("cursor C1\nSELECT A FROM T FOR UPDATE\n\n"
            "fetch C1\n\n"
            // Failures from here on.
            "cursor C2\nSELECT A FROM NOWHERE\n\n"
            "fetch EMPTY\n\n"
            "fetch BAD\n");
    EXPECT_EQ(counts.passed, 2);
    EXPECT_EQ(counts.failed, 3);
    // Entry 1, passed over here, is the bare statement that OpenCursor logs again through Run.
    EXPECT_EQ(engine_.ran[0], "open C1: SELECT A FROM T FOR UPDATE");
    EXPECT_EQ(engine_.ran[2], "fetch C1");
    EXPECT_THAT(report(), HasSubstr("t.test:6: cursor did not open:\n    42000 Syntax error"));
    EXPECT_THAT(report(), HasSubstr("t.test:9: fetch found no row"));
    EXPECT_THAT(report(), HasSubstr("t.test:11: fetch failed:\n    24000 Invalid cursor state"));
}

// A line that cannot be read counts as a failure, but the readable record before it still runs.
TEST_F(LogicRunner, UnreadableRecordsFailTheScript) {
    engine_.Count("DELETE FROM T", 0);
    const RunCounts counts = Run("statement ok\nDELETE FROM T\n\nselect 1\n");
    EXPECT_EQ(counts.passed, 1);
    EXPECT_EQ(counts.failed, 1);
    EXPECT_THAT(report(), HasSubstr("t.test:4: unreadable: unknown record \"select\""));
}

// Five different counts make a mix-up visible. The initializer gives skipped third, so 3 + 1 is
// the 4 that the line prints last.
TEST(RunCountsLine, NamesEveryCount) {
    RunCounts counts{1, 2, 3, 4, 5, false};
    counts += RunCounts{1, 1, 1, 1, 1, true};
    EXPECT_EQ(CountsLine(counts),
              "2 passed, 3 failed, 5 known missing, 6 marked missing but passing, 4 skipped");
    EXPECT_TRUE(counts.halted);
}

}  // namespace
}  // namespace ks::sqlshell
