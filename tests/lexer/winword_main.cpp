// Runs as a program titled "WinWord": the only program for which the lexer
// drops line ends from its input on request.
#include <gtest/gtest.h>

#include "lib/base/platform/process/process.h"
#include "tests/lexer/lexer_fixture.h"
#include "tests/parser/parser_fixture.h"

namespace {

using ks::test::Lexer;
using ks::test::Tok;

TEST(WordProcessor, RunsUnderItsTitle) {
    EXPECT_EQ(ks::os::FileTitle(ks::os::ProgramFileName()), "WinWord");
}

TEST(WordProcessor, LineEndsInsideWordsAreDroppedOnRequest) {
    Lexer lexer("SEL\r\nECT a\nFROM t");
    DBCSetScanAttrS(lexer.scan(), DBC_SCAN_ATTR_IGNORE_CRLF, 1);
    EXPECT_EQ(lexer.All(), (std::vector<Tok>{{DBC_KW_SELECT, "SELECT"},
                                             {DBC_TOKEN_IDENTIFIER, "AFROM"},
                                             {DBC_TOKEN_IDENTIFIER, "T"},
                                             {DBC_TOKEN_END, ""}}));
}

TEST(WordProcessor, ALineCommentThenRunsToTheEndOfTheText) {
    Lexer lexer("SELECT a -- note\nFROM t");
    DBCSetScanAttrS(lexer.scan(), DBC_SCAN_ATTR_IGNORE_CRLF, 7);
    EXPECT_EQ(lexer.All(),
              (std::vector<Tok>{
                  {DBC_KW_SELECT, "SELECT"}, {DBC_TOKEN_IDENTIFIER, "A"}, {DBC_TOKEN_END, ""}}));
}

TEST(WordProcessor, TheAttributeCanBeSwitchedOffAgain) {
    Lexer lexer("SEL\nECT");
    DBCSetScanAttrS(lexer.scan(), DBC_SCAN_ATTR_IGNORE_CRLF, 1);
    DBCSetScanAttrS(lexer.scan(), DBC_SCAN_ATTR_IGNORE_CRLF, 0);
    EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_IDENTIFIER, "SEL"}));
}

struct CrlfCase {
    const char* attributes;
    bool dropped;  // the line end inside SELECT is dropped
};

// The statement attributes a parse gets ask for it; each parse follows the
// string it is given, the same string again or another after it.
TEST(WordProcessor, EachParseFollowsTheIgnoreCrlfOfItsAttributes) {
    const CrlfCase cases[] = {
        {"IgnoreCRLF=Yes", true},
        {"IgnoreCRLF=Yes", true},
        {"IgnoreCRLF=No", false},
        {"IgnoreCRLF=No", false},
        {"FileType=Undefined;IgnoreCRLF=No;IgnoreCRLF=Yes", true},
        {"", false},
        {nullptr, false},
        {"IgnoreCRLF=Yes;Autocommit=On", true},
        {"IgnoreCRLF=Yes;IgnoreCRLF=No", false},
        {"IgnoreCRLF=Yes;Autocommit=On", true},
        {"Autocommit=On", false},
    };
    int n = 0;
    for (const CrlfCase& c : cases) {
        SCOPED_TRACE(std::to_string(++n) + ": " + (c.attributes ? c.attributes : "(none)"));
        ks::test::Request request("SEL\r\nECT A FROM T", c.attributes);
        EXPECT_EQ(request.parsed().messages.empty(), c.dropped)
            << (request.parsed().messages.empty() ? "" : request.parsed().messages[0]);
        EXPECT_EQ(request.trees().size() == 1 && request.trees()[0] != nullptr, c.dropped);
    }
}

}  // namespace
