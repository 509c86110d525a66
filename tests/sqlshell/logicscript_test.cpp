// The reader of test scripts: every record form, the published scripts'
// quirks (CRLF, comments after conditions), and lines it cannot take.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/sqlshell/logicscript.h"

namespace ks::sqlshell {
namespace {

// Feeds script text to ReadScript and checks the Script that comes back: records in the order of
// the text and problems apart from them, both with lines counted from 1. Well-formed scripts come
// first, then a series of broken records set between two good ones, then text without records. The
// tests stop on an unexpected number of records before they index them. Where test data is
// configured, published scripts are read as well and their record count is compared with a
// separate scan of the same text.
TEST(LogicScript, ReadsStatementsOfEveryForm) {
    const Script script = ReadScript(
        "statement ok\nCREATE TABLE T (A INTEGER)\n\n"
        "statement error\nDROP TABLE X\n\n"
        "statement error 42S02\nDROP TABLE X\n\n"
        "statement error 42000 No privilege for table  T\nSELECT A\nFROM T\n\n"
        "statement count 3\nDELETE FROM T\n");
    ASSERT_TRUE(script.problems.empty());
    ASSERT_EQ(script.records.size(), 5u);
    const auto& r = script.records;
    EXPECT_EQ(r[0].kind, RecordKind::kStatement);
    EXPECT_FALSE(r[0].expect_error);
    EXPECT_EQ(r[0].sql, "CREATE TABLE T (A INTEGER)");
    EXPECT_EQ(r[0].line, 1);
    EXPECT_TRUE(r[1].expect_error);
    EXPECT_EQ(r[1].error_state, "");
    EXPECT_EQ(r[2].error_state, "42S02");
    EXPECT_EQ(r[2].line, 7);
    EXPECT_EQ(r[3].error_state, "42000");
    EXPECT_EQ(r[3].error_text, "No privilege for table  T");
    EXPECT_EQ(r[3].sql, "SELECT A\nFROM T");
    EXPECT_EQ(r[4].expect_count, 3);
    EXPECT_FALSE(r[4].expect_error);
    // -1 says that no count was asked for, which 0 could not, as a statement may be expected to
    // touch no rows.
    EXPECT_EQ(r[0].expect_count, -1);
}

TEST(LogicScript, ReadsQueriesWithSortModesLabelsAndValues) {
    const Script script = ReadScript(
        "query ITR rowsort label-1\nSELECT A, B, C\nFROM T\n----\n1\nx\n2.500\n\n"
        "query I\nSELECT A FROM T\n\n"
        "query II valuesort\nSELECT A, B FROM T\n----\n\n"
        "query T nosort\nSELECT B FROM T\n----\n9 values hashing to "
        "0123456789abcdef0123456789abcdef\n\n"
        "query T other-label\nSELECT B FROM T\n----\nNULL\n");
    ASSERT_TRUE(script.problems.empty()) << script.problems[0].text;
    ASSERT_EQ(script.records.size(), 5u);
    const auto& q = script.records[0];
    EXPECT_EQ(q.kind, RecordKind::kQuery);
    EXPECT_EQ(q.types, "ITR");
    EXPECT_EQ(q.sort, SortMode::kRowSort);
    EXPECT_EQ(q.label, "label-1");
    EXPECT_EQ(q.sql, "SELECT A, B, C\nFROM T");
    EXPECT_EQ(q.expected, (std::vector<std::string>{"1", "x", "2.500"}));
    EXPECT_EQ(q.expected_line, 5);
    EXPECT_TRUE(script.records[1].expected.empty());
    EXPECT_EQ(script.records[1].sort, SortMode::kNoSort);
    EXPECT_EQ(script.records[2].sort, SortMode::kValueSort);
    EXPECT_TRUE(script.records[2].expected.empty());
    EXPECT_EQ(script.records[3].expected.size(), 1u);
    // The word after the types is a sort mode if it names one and a label otherwise; without a
    // mode the query counts as unsorted.
    EXPECT_EQ(script.records[4].label, "other-label");
    EXPECT_EQ(script.records[4].sort, SortMode::kNoSort);
}

TEST(LogicScript, ReadsConditionsCommentsCrlfHaltAndThresholds) {
    const Script script = ReadScript(
        "# a comment\r\nhash-threshold 8\r\n\r\n"
        "skipif mysql # DIV for integer division:\r\n"
        "onlyif missing\r\n"
        "# a comment inside\r\n"
        "query I\r\nSELECT 1\r\n----\r\n1\r\n"
        "# a comment does not end a record\r\n"
        "\r\n   \t\r\nonlyif mssql\r\nhalt\r\n\r\nuser alice\r\n\r\n"
        "cursor C1\r\nSELECT A\r\nFROM T FOR UPDATE\r\n\r\nfetch C1\r\n");
    ASSERT_TRUE(script.problems.empty()) << script.problems[0].text;
    ASSERT_EQ(script.records.size(), 6u);
    EXPECT_EQ(script.records[4].kind, RecordKind::kCursor);
    EXPECT_EQ(script.records[4].cursor, "C1");
    EXPECT_EQ(script.records[4].sql, "SELECT A\nFROM T FOR UPDATE");
    EXPECT_EQ(script.records[5].kind, RecordKind::kFetch);
    EXPECT_EQ(script.records[5].cursor, "C1");
    EXPECT_EQ(script.records[3].kind, RecordKind::kUser);
    EXPECT_EQ(script.records[3].user, "alice");
    EXPECT_EQ(script.records[0].kind, RecordKind::kHashThreshold);
    EXPECT_EQ(script.records[0].threshold, 8);
    // Both conditions go to the query although a comment line stands between them and the command,
    // and what follows a # on a condition line is dropped.
    const auto& q = script.records[1];
    ASSERT_EQ(q.conditions.size(), 2u);
    EXPECT_FALSE(q.conditions[0].only);
    EXPECT_EQ(q.conditions[0].name, "mysql");
    EXPECT_TRUE(q.conditions[1].only);
    EXPECT_EQ(q.conditions[1].name, "missing");
    EXPECT_EQ(q.sql, "SELECT 1");
    // The comment after the value is neither a value nor the end of the record, and the carriage
    // returns are gone.
    EXPECT_EQ(q.expected, std::vector<std::string>{"1"});
    EXPECT_EQ(script.records[2].kind, RecordKind::kHalt);
    EXPECT_EQ(script.records[2].conditions.at(0).name, "mssql");
}

// One broken record and the line its problem must name, counted in the whole script, where three
// lines come before it.
struct Unreadable {
    const char* text;
    int line;
};

class LogicScriptProblems : public ::testing::TestWithParam<Unreadable> {};

// Both good records must survive: a broken one may neither swallow the statement after it nor
// leave a part behind as a record, such as the halt under an empty skipif.
TEST_P(LogicScriptProblems, AreReportedWithTheirLineAndSkipped) {
    const std::string text = std::string("statement ok\nSELECT 1\n\n") + GetParam().text +
                             "\n\nstatement ok\nSELECT 2\n";
    const Script script = ReadScript(text);
    ASSERT_EQ(script.problems.size(), 1u) << GetParam().text;
    EXPECT_EQ(script.problems[0].line, GetParam().line) << script.problems[0].text;
    ASSERT_EQ(script.records.size(), 2u) << GetParam().text;
    EXPECT_EQ(script.records[1].sql, "SELECT 2");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogicScriptProblems,
    ::testing::Values(
        Unreadable{"select 1", 4}, Unreadable{"statement maybe\nSELECT 1", 4},
        Unreadable{"statement ok extra\nSELECT 1", 4},
        Unreadable{"statement error 4200\nSELECT 1", 4},
        Unreadable{"statement error 42s02\nSELECT 1", 4},
        Unreadable{"statement count -1\nDELETE FROM T", 4},
        Unreadable{"statement count x\nDELETE FROM T", 4}, Unreadable{"statement ok", 4},
        Unreadable{"query\nSELECT 1", 4}, Unreadable{"query IX\nSELECT 1", 4},
        Unreadable{"query I rowsort a b\nSELECT 1", 4}, Unreadable{"query I\n----\n1", 4},
        Unreadable{"skipif\nhalt", 4}, Unreadable{"skipif # only a comment\nhalt", 4},
        Unreadable{"onlyif x", 5}, Unreadable{"hash-threshold", 4},
        Unreadable{"hash-threshold 99999999999999999999999", 4},
        Unreadable{"hash-threshold 8 9", 4}, Unreadable{"user", 4}, Unreadable{"user a b", 4}));

TEST(LogicScript, NothingButBlanksAndCommentsGivesNoRecords) {
    for (const char* text : {"", "\n\n", "# only\n# comments", "\r\n \t\r\n"}) {
        const Script script = ReadScript(text);
        EXPECT_TRUE(script.records.empty()) << text;
        EXPECT_TRUE(script.problems.empty()) << text;
    }
}

#if defined(KS_SQL_TESTDATA)
// The published scripts read without a problem, one record for every
// command line that starts a record.
TEST(LogicScript, ReadsThePublishedScripts) {
    for (const char* name :
         {"sqllogictest/select1.test", "sqllogictest/select4.test", "sqllogictest/select5.test",
          "sqllogictest/evidence/slt_lang_update.test",
          "sqllogictest/evidence/slt_lang_droptable.test"}) {
        // Binary mode keeps carriage returns, so the reader and the scan below see the file as it
        // is.
        std::ifstream file(std::string(KS_SQL_TESTDATA) + "/" + name, std::ios::binary);
        if (!file) {
            continue;
        }
        const std::string text{std::istreambuf_iterator<char>(file),
                               std::istreambuf_iterator<char>()};
        const Script script = ReadScript(text);
        EXPECT_TRUE(script.problems.empty())
            << name << ":" << script.problems[0].line << ": " << script.problems[0].text;
        // Counts records without the reader's help: the first line after a blank that is neither
        // comment nor condition starts one, and the lines up to the next blank belong to it.
        std::size_t commands = 0;
        bool at_start = true;
        std::size_t start = 0;
        // start may equal the size: after a final newline the last round sees an empty line and
        // leaves by the break.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            const std::string line =
                text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const bool blank = line.find_first_not_of(" \t\r") == std::string::npos;
            // blank is tested first, so line[0] is not read from an empty line; rfind at position
            // 0 tests for a prefix.
            if (at_start && !blank && line[0] != '#' && line.rfind("skipif", 0) != 0 &&
                line.rfind("onlyif", 0) != 0) {
                ++commands;
                at_start = false;
            }
            if (blank) {
                at_start = true;
            }
            if (end == std::string::npos) {
                break;
            }
            start = end + 1;
        }
        EXPECT_EQ(script.records.size(), commands) << name;
        // Keeps an empty file from passing with 0 records against 0 commands.
        EXPECT_GT(commands, 10u) << name;
    }
}
#endif

}  // namespace
}  // namespace ks::sqlshell
