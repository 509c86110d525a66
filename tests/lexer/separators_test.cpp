// White space, comments, the ODBC escape delimiters and the trigraphs.
#include <gtest/gtest.h>

#include "lib/dbc/messages/messages.h"
#include "tests/lexer/lexer_fixture.h"

namespace {

using ks::test::End;
using ks::test::Lexer;
using ks::test::Msg;
using ks::test::Tok;
using ks::test::TokenCase;
using ks::test::TokenStream;

// Pins down what the lexer skips between tokens, and how it tells comments from the escape
// delimiters and trigraphs that begin with the same characters. The constants stand for tokens
// that recur in the table below, whose rows go through the shared TokenStream fixture; a row that
// names no messages expects none. Comments that never close are tested on a Lexer directly,
// because there the return code or the exact number of messages matters.
const Tok kSelect{DBC_KW_SELECT, "SELECT"};
const Tok kFrom{DBC_KW_FROM, "FROM"};
const Tok kStart{DBC_TOKEN_ESCAPE_START, "--(*"};
const Tok kEnd{DBC_TOKEN_ESCAPE_END, "*)--"};

// Block comments nest, so every inner opener needs a closer of its own. An escape start must be
// written without a gap: with a blank after the two hyphens the line is a comment. Three question
// marks and a parenthesis give one question mark and then the trigraph, so the lexer has to try
// again from the second mark. The backslashes in the texts only keep the C++ compiler from seeing
// trigraphs; the lexer gets plain question marks.
INSTANTIATE_TEST_SUITE_P(
    Separators, TokenStream,
    testing::Values(
        TokenCase{"\t SELECT\r\n\v\f", {kSelect}},
        TokenCase{"-- report of open orders\nSELECT -- all columns\n*\r\nFROM t -- end",
                  {kSelect, {DBC_TOKEN_ASTERISK, "*"}, kFrom, {DBC_TOKEN_IDENTIFIER, "T"}}},
        TokenCase{"/* header */SELECT/**/FROM", {kSelect, kFrom}},
        TokenCase{"SELECT /* outer /* inner */ still outer */ FROM", {kSelect, kFrom}},
        // A line comment inside a block comment hides the rest of its line.
        TokenCase{"SELECT /* a -- b */\n c */ FROM", {kSelect, kFrom}},
        TokenCase{"SELECT /** stars ***/ FROM", {kSelect, kFrom}},
        TokenCase{"a-b a - b a/b",
                  {{DBC_TOKEN_IDENTIFIER, "A"},
                   {DBC_TOKEN_MINUS, "-"},
                   {DBC_TOKEN_IDENTIFIER, "B"},
                   {DBC_TOKEN_IDENTIFIER, "A"},
                   {DBC_TOKEN_MINUS, "-"},
                   {DBC_TOKEN_IDENTIFIER, "B"},
                   {DBC_TOKEN_IDENTIFIER, "A"},
                   {DBC_TOKEN_SOLIDUS, "/"},
                   {DBC_TOKEN_IDENTIFIER, "B"}}},
        // ODBC long-form escapes.
        TokenCase{"SELECT --(*vendor(Microsoft),product(ODBC) fn UCASE(name)*)-- FROM t",
                  {kSelect,
                   kStart,
                   {DBC_TOKEN_IDENTIFIER, "VENDOR"},
                   {DBC_TOKEN_LEFT_PAREN, "("},
                   {DBC_TOKEN_IDENTIFIER, "MICROSOFT"},
                   {DBC_TOKEN_RIGHT_PAREN, ")"},
                   {DBC_TOKEN_COMMA, ","},
                   {DBC_TOKEN_IDENTIFIER, "PRODUCT"},
                   {DBC_TOKEN_LEFT_PAREN, "("},
                   {DBC_TOKEN_IDENTIFIER, "ODBC"},
                   {DBC_TOKEN_RIGHT_PAREN, ")"},
                   {DBC_TOKEN_IDENTIFIER, "FN"},
                   {DBC_KW_UCASE, "UCASE"},
                   {DBC_TOKEN_LEFT_PAREN, "("},
                   {DBC_TOKEN_IDENTIFIER, "NAME"},
                   {DBC_TOKEN_RIGHT_PAREN, ")"},
                   kEnd,
                   kFrom,
                   {DBC_TOKEN_IDENTIFIER, "T"}}},
        TokenCase{"  --(*", {kStart}},
        // Near misses fall back to the single character.
        TokenCase{"-- (* a comment\n-(* --(x still a comment",
                  {{DBC_TOKEN_MINUS, "-"}, {DBC_TOKEN_LEFT_PAREN, "("}, {DBC_TOKEN_ASTERISK, "*"}}},
        TokenCase{"*)- *) --",
                  {{DBC_TOKEN_ASTERISK, "*"},
                   {DBC_TOKEN_RIGHT_PAREN, ")"},
                   {DBC_TOKEN_MINUS, "-"},
                   {DBC_TOKEN_ASTERISK, "*"},
                   {DBC_TOKEN_RIGHT_PAREN, ")"}}},
        TokenCase{"/* --(* stays in the comment */ FROM", {kFrom}},
        // Trigraphs.
        TokenCase{"a?\?(1?\?)",
                  {{DBC_TOKEN_IDENTIFIER, "A"},
                   {DBC_TOKEN_LEFT_BRACKET_TRIGRAPH, "?\?("},
                   {DBC_TOKEN_UNSIGNED_INTEGER, "1"},
                   {DBC_TOKEN_RIGHT_BRACKET_TRIGRAPH, "?\?)"}}},
        TokenCase{"??x ??\?(",
                  {{DBC_TOKEN_QUESTION, "?"},
                   {DBC_TOKEN_QUESTION, "?"},
                   {DBC_TOKEN_IDENTIFIER, "X"},
                   {DBC_TOKEN_QUESTION, "?"},
                   {DBC_TOKEN_LEFT_BRACKET_TRIGRAPH, "?\?("}}},
        TokenCase{
            "? ?(",
            {{DBC_TOKEN_QUESTION, "?"}, {DBC_TOKEN_QUESTION, "?"}, {DBC_TOKEN_LEFT_PAREN, "("}}}));

TEST(Lexer, AnOpenBlockCommentEndsTheTextWithOneMessage) {
    // Three ways to stay open: no closer at all, one closer for two openers, and a closer hidden
    // by a line comment inside the block.
    for (const char* sql : {"SELECT a /* no end", "SELECT a /* outer /* inner */ no end",
                            "SELECT a /* -- the end is hidden */"}) {
        SCOPED_TRACE(sql);
        Lexer lexer(sql);
        EXPECT_EQ(lexer.All(),
                  (std::vector<Tok>{{DBC_KW_SELECT, "SELECT"}, {DBC_TOKEN_IDENTIFIER, "A"}, End}));
        // All() stops at the end token, so this is the code of the read that ran into the open
        // comment: that read delivers the end token and still returns an error.
        EXPECT_EQ(lexer.last_code(), DBC_ERROR);
        EXPECT_EQ(lexer.Messages(),
                  (std::vector<Msg>{{"42000", 0, DBC_ERROR, DBCMSG_UNTERMINATED_COMMENT_S}}));
    }
}

TEST(Lexer, AnOpenCommentAfterALiteralIsReportedOnce) {
    // Behind a literal the lexer looks past white space and comments for another one to join, so
    // it can meet the open comment while still working on abc. The later read of the end token
    // must not report it again.
    Lexer lexer("'abc' /* open");
    EXPECT_EQ(lexer.All(), (std::vector<Tok>{{DBC_TOKEN_CHARACTER_LITERAL, "abc"}, End}));
    EXPECT_EQ(lexer.Messages(),
              (std::vector<Msg>{{"42000", 0, DBC_ERROR, DBCMSG_UNTERMINATED_COMMENT_S}}));
}

}  // namespace
