// Consuming an expected token, and the error when another one stands there.
#include <gtest/gtest.h>

#include "lib/dbc/messages/messages.h"
#include "tests/lexer/lexer_fixture.h"

namespace {

using ks::test::Lexer;
using ks::test::Msg;
using ks::test::Syntax;
using ks::test::Tok;

TEST(Consume, TheExpectedTokenReadsTheNextOne) {
    Lexer lexer("SELECT ( a ) FROM t");
    // Consuming tests the token already read, so the first one must be read before the loop. Each
    // success then reads the next, and after six of them the end of the statement is current.
    lexer.Next();
    const int expected[] = {DBC_KW_SELECT,         DBC_TOKEN_LEFT_PAREN, DBC_TOKEN_IDENTIFIER,
                            DBC_TOKEN_RIGHT_PAREN, DBC_KW_FROM,          DBC_TOKEN_IDENTIFIER};
    for (int type : expected) {
        EXPECT_EQ(DBCConsumeTokenS(lexer.queue(), lexer.scan(), &lexer.token(), type), DBC_SUCCESS);
    }
    EXPECT_EQ(lexer.Current().type, DBC_TOKEN_END);
    EXPECT_EQ(lexer.Messages(), std::vector<Msg>{});
}

TEST(Consume, EitherFormOfABracketMatchesTheBracketPseudoTypes) {
    // The backslash between the question marks keeps a compiler that knows trigraphs from
    // replacing the sequence by a bracket; the lexer still receives two plain question marks.
    Lexer lexer("?\?( [ ] ?\?) ] x");
    lexer.Next();
    for (int type : {DBC_TOKEN_ANY_LEFT_BRACKET, DBC_TOKEN_ANY_LEFT_BRACKET,
                     DBC_TOKEN_ANY_RIGHT_BRACKET, DBC_TOKEN_ANY_RIGHT_BRACKET}) {
        EXPECT_EQ(DBCConsumeTokenS(lexer.queue(), lexer.scan(), &lexer.token(), type), DBC_SUCCESS);
    }
    // Four brackets are consumed, so the fifth, a right one, is current. Asking for a left one
    // fails and leaves it there, with x still unread.
    EXPECT_EQ(
        DBCConsumeTokenS(lexer.queue(), lexer.scan(), &lexer.token(), DBC_TOKEN_ANY_LEFT_BRACKET),
        DBC_ERROR);
    EXPECT_EQ(lexer.Current(), (Tok{DBC_TOKEN_RIGHT_BRACKET, "]"}));
    EXPECT_EQ(lexer.Messages(), std::vector<Msg>{Syntax("'[' or '[' expected before ]")});
}

struct MismatchCase {
    const char* sql;
    int expected;
    const char* message;
};

TEST(Consume, AnotherTokenRegistersWhatWasExpectedAndStays) {
    // The quotes around the token found follow the type expected, not the type found: the
    // identifier customer appears in single quotes where a literal is expected, the literal 'Acme'
    // in double quotes where a delimited identifier is. Undelimited names appear in upper case.
    // For the last two types nothing is put before the blank.
    const MismatchCase cases[] = {
        {"FROM t", DBC_TOKEN_RIGHT_PAREN, "')' expected before FROM"},
        {"x", DBC_KW_FROM, "FROM expected before X"},
        {"customer", DBC_TOKEN_CHARACTER_LITERAL, "<literal> expected before 'CUSTOMER'"},
        {"'Acme'", DBC_TOKEN_DELIMITED_IDENTIFIER, "<identifier> expected before \"Acme\""},
        {"", DBC_TOKEN_RIGHT_PAREN, "')' expected before <end of statement>"},
        {"12", DBC_TOKEN_CHARACTER_LITERAL, "<literal> expected before '12'"},
        {"a", DBC_TOKEN_ESCAPE_END, " expected before A"},
        {"a", 400, " expected before A"},
    };
    for (const MismatchCase& c : cases) {
        SCOPED_TRACE(c.sql);
        // A lexer of its own for each case, so that the messages compared are those of this case
        // alone.
        Lexer lexer(c.sql);
        const Tok current = lexer.Next();
        EXPECT_EQ(DBCConsumeTokenS(lexer.queue(), lexer.scan(), &lexer.token(), c.expected),
                  DBC_ERROR);
        // The failed call must not read on: a caller can still look at the token that did not fit.
        EXPECT_EQ(lexer.Current(), current);
        EXPECT_EQ(lexer.Messages(), std::vector<Msg>{Syntax(c.message)});
    }
}

TEST(Consume, LongTokenTextsAreShownWhole) {
    // The engine's tokens hold 255 characters, well below the cut.
    const std::string name(255, 'N');
    Lexer lexer("\"" + name + "\"");
    lexer.Next();
    DBCConsumeTokenS(lexer.queue(), lexer.scan(), &lexer.token(), DBC_TOKEN_DELIMITED_IDENTIFIER);
    // The result of the call above is not tested; the absence of messages shows that the 255
    // characters matched as one identifier.
    EXPECT_EQ(lexer.Messages(), std::vector<Msg>{});
    // The name is consumed by now, so the comma is sought at the end of the statement.
    DBCConsumeTokenS(lexer.queue(), lexer.scan(), &lexer.token(), DBC_TOKEN_COMMA);
    EXPECT_EQ(lexer.Messages(), std::vector<Msg>{Syntax("',' expected before <end of statement>")});
}

TEST(Consume, CharacterModeReadsTheNextCharacter) {
    // Character by character, the blank and the quote are tokens of their own, so the quote
    // without a partner opens no literal.
    Lexer lexer("a 'b");
    lexer.NextCharacter();
    const int expected[] = {DBC_TOKEN_OTHER_CHARACTER, DBC_TOKEN_SPACE, DBC_TOKEN_QUOTE};
    for (int type : expected) {
        EXPECT_EQ(DBCConsumeCharacterS(lexer.queue(), lexer.scan(), &lexer.token(), type),
                  DBC_SUCCESS);
    }
    EXPECT_EQ(lexer.Current(), (Tok{DBC_TOKEN_OTHER_CHARACTER, "b"}));
    EXPECT_EQ(DBCConsumeCharacterS(lexer.queue(), lexer.scan(), &lexer.token(), DBC_TOKEN_SPACE),
              DBC_ERROR);
    // The character is shown as written, b and not B, unlike the names in token mode.
    EXPECT_EQ(lexer.Messages(), std::vector<Msg>{Syntax("<space> expected before b")});
}

TEST(Consume, HostLanguageModeReadsCobolDataNames) {
    Lexer lexer(":ws-cust-no, :ws-amount");
    lexer.Next(DBC_HOST_LANGUAGE_COBOL);
    for (int type :
         {DBC_TOKEN_COLON, DBC_TOKEN_COBOL_DATA_NAME, DBC_TOKEN_COMMA, DBC_TOKEN_COLON}) {
        // The language goes with every call because a success also reads the next token, which
        // must be read by the same rules: ws-cust-no is one name here, hyphens included.
        EXPECT_EQ(DBCConsumeHostLanguageTokenS(lexer.queue(), lexer.scan(), &lexer.token(), type,
                                               DBC_HOST_LANGUAGE_COBOL),
                  DBC_SUCCESS);
    }
    // The fourth token consumed is the second colon, which leaves the name behind it current, in
    // the case it was written in.
    EXPECT_EQ(lexer.Current(), (Tok{DBC_TOKEN_COBOL_DATA_NAME, "ws-amount"}));
}

}  // namespace
