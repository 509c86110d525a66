// Robustness sweep over outside SQL material: every statement either parses
// or fails with messages of this dialect; none crashes. Prints the counts.
#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <map>
#include <string_view>

#include "tests/parser/parser_fixture.h"
#include "tests/support/sql_corpus.h"

namespace ks::test {
namespace {

// The fixed parts of the parsers' and the lexer's messages.
constexpr std::array<std::string_view, 38> kDialectTexts{
    "  expected before  ",
    " missing before ",
    "Missing statement ",
    "Additional characters found after the end of the SQL statement",
    "Schemata are not supported",
    "OUTER JOIN definition expected before  ",
    "Missing value list in an INSERT statement  ",
    "Missing predicate definition (BETWEEN, IN, LIKE, NULL, Comparison) before  ",
    "Comparison operator missing before  ",
    "Missing pattern value in a LIKE clause before  ",
    "The escape character in the LIKE clause must be a single character  ",
    "Operand expected before  ",
    "Missing literal (character string, number, date/time) before  ",
    "Numeric literal expected before  ",
    "Illegal date/time ODBC extension  ",
    "Invalid function  ",
    "Missing function before  ",
    "Invalid aggregate function  ",
    "Missing NULLIF, COALESCE or CASE expression before  ",
    "Missing NULLIF or COALESCE expression before  ",
    "Expression outside valid range",
    "Missing column element before ",
    "Multiple key types specified for a column ",
    "Illegal file type ",
    "Illegal data type ",
    "The SQL statement is nested too deeply",
    "Unterminated comment ",
    "Missing quote for delimiting a literal ",
    "Missing double quote for delimiting an identifier ",
    "A bit string literal contains a character different from '0' or '1' ",
    "A hex string literal contains a non hexadecimal character ",
    "Illegal date literal ",
    "Illegal time literal ",
    "Illegal numeric literal ",
    "Missing separator ",
    "The SQL statement contains an illegal character ",
    "A literal/identifier/keyword of an SQL statement is too long ",
    "An identifier is a reserved word in the DBC module ",
};

// A message mixes fixed text with parts of the statement, so the fixed text is searched for
// anywhere in it and the first hit decides.
bool IsDialectMessage(const std::string& message) {
    for (std::string_view text : kDialectTexts) {
        if (message.find(text) != std::string::npos) {
            return true;
        }
    }
    // With start position 0, rfind can match only at the very beginning, so a "22018 " further
    // inside a message does not count.
    return message.rfind("22018 ", 0) == 0;  // a date or time literal that does not convert
}

// Each statement raises `statements` and exactly one of the other two, so parsed plus rejected
// equals statements in a group and in the total.
struct Counts {
    long statements = 0;
    long parsed = 0;
    long rejected = 0;
};

TEST(ParserSweep, OutsideStatementsParseOrFailWithDialectMessages) {
    // An empty path means that no material is set up. The skip must come before the final check,
    // which would fail with zero statements.
    const std::filesystem::path folder = SqlTestdataFolder();
    if (folder.empty()) {
        GTEST_SKIP() << "no outside SQL material on this machine (configure with "
                        "-DKS_SQL_TESTDATA=<folder> or set KESTRUM_SQL_TESTDATA): sweep skipped";
    }
    std::map<std::string, Counts> groups;
    long foreign = 0;
    for (const CorpusFile& file : SqlCorpus(folder)) {
        // The lookup creates a zeroed entry, so a group whose files hold no statements still gets
        // its line in the output.
        Counts& counts = groups[file.group];
        for (const std::string& sql : file.statements) {
            const Parsed parsed = Parse(sql);
            ++counts.statements;
            // Both conditions must hold. A success code that comes with messages counts as
            // rejected and then fails the check for a negative code below.
            if (parsed.messages.empty() && parsed.code == DBC_SUCCESS) {
                ++counts.parsed;
                continue;
            }
            ++counts.rejected;
            // A rejection must carry a negative code. EXPECT rather than ASSERT lets the sweep go
            // on to the next statement after a failure.
            EXPECT_LT(parsed.code, 0) << sql;
            for (const std::string& message : parsed.messages) {
                // The order of the operands matters: the counter rises only for a message outside
                // the dialect, and it rises for each of them. The first 20 are shown in full; the
                // 21st is counted but not printed.
                if (!IsDialectMessage(message) && ++foreign <= 20) {
                    ADD_FAILURE() << "message outside the dialect: " << message << "\n  " << sql;
                }
            }
        }
    }
    Counts total;
    // The map keeps the groups sorted by name, so the lines come in the same order on each run.
    for (const auto& [group, counts] : groups) {
        std::cout << "sweep " << group << ": " << counts.statements << " statements, "
                  << counts.parsed << " parsed, " << counts.rejected << " rejected\n";
        total.statements += counts.statements;
        total.parsed += counts.parsed;
        total.rejected += counts.rejected;
    }
    std::cout << "sweep total: " << total.statements << " statements, " << total.parsed
              << " parsed, " << total.rejected << " rejected\n";
    // Fails the test for the foreign messages beyond the 20 reported ones as well.
    EXPECT_EQ(foreign, 0);
    // A folder that is found but yields no statement is a failure, not a silent pass.
    EXPECT_GT(total.statements, 0);
}

}  // namespace
}  // namespace ks::test
