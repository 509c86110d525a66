// Runs as a program titled "WinWord": the only program for which the lexer
// drops line ends from its input on request.
#include <gtest/gtest.h>

#include "lib/base/platform/process/process.h"
#include "tests/lexer/lexer_fixture.h"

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

}  // namespace
