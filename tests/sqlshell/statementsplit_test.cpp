// Cutting SQL text into statements: a ";" in a string, an identifier or a
// comment ends nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sqlshell/statementsplit.h"

namespace ks::sqlshell {
namespace {

// Feeds SQL texts to SplitStatements and compares the pieces and their starting lines with the
// expected lists. The two lists run in parallel, one line number per statement, counted from 1 at
// the statement's first character rather than at the blanks or comments before it. Pieces with no
// SQL in them yield no entry.
struct Split {
    const char* text;
    std::vector<std::string> statements;
    std::vector<int> lines;
};

class StatementSplit : public ::testing::TestWithParam<Split> {};

TEST_P(StatementSplit, CutsAtTheEndingSemicolonsOnly) {
    const std::vector<SqlPiece> pieces = SplitStatements(GetParam().text);
    std::vector<std::string> statements;
    std::vector<int> lines;
    for (const SqlPiece& piece : pieces) {
        statements.push_back(piece.text);
        lines.push_back(piece.line);
    }
    EXPECT_EQ(statements, GetParam().statements) << GetParam().text;
    EXPECT_EQ(lines, GetParam().lines) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatementSplit,
    ::testing::Values(
        Split{"", {}, {}}, Split{" ;\n; -- nothing\n/* at all */;", {}, {}},
        Split{"SELECT 1", {"SELECT 1"}, {1}},
        Split{"SELECT 1;SELECT 2;", {"SELECT 1", "SELECT 2"}, {1, 1}},
        Split{"\n\n  SELECT 1 ;\n\nSELECT\n2\n", {"SELECT 1", "SELECT\n2"}, {3, 5}},
        Split{"SELECT 'a;b' FROM T; SELECT 'it''s;' FROM T",
              {"SELECT 'a;b' FROM T", "SELECT 'it''s;' FROM T"},
              {1, 1}},
        Split{"SELECT \"A;B\" FROM \"T\"\"x;\"", {"SELECT \"A;B\" FROM \"T\"\"x;\""}, {1}},
        Split{"SELECT 1 -- no; end\n;SELECT 2", {"SELECT 1 -- no; end", "SELECT 2"}, {1, 2}},
        Split{"-- lead; in\nSELECT 1", {"SELECT 1"}, {2}},
        Split{"SELECT /* a /* nested; */ still; */ 1; SELECT 2",
              {"SELECT /* a /* nested; */ still; */ 1", "SELECT 2"},
              {1, 1}},
        Split{"SELECT --(*vendor(Microsoft),product(ODBC) fn UCASE('a;b')*)-- FROM T;X",
              {"SELECT --(*vendor(Microsoft),product(ODBC) fn UCASE('a;b')*)-- FROM T", "X"},
              {1, 1}},
        Split{"SELECT 'open; to the end", {"SELECT 'open; to the end"}, {1}},
        Split{"SELECT 1 /* open; comment", {"SELECT 1 /* open; comment"}, {1}},
        Split{"a\r\n;\r\nb\r\n", {"a", "b"}, {1, 3}}));

}  // namespace
}  // namespace ks::sqlshell
