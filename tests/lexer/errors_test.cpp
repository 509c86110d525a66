// Every message of the lexer, from the input that provokes it. Errors never
// stop the lexer: the token is delivered as far as it was read.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "lib/dbc/messages/messages.h"
#include "tests/lexer/lexer_fixture.h"

namespace {

using ks::test::Lexer;
using ks::test::Msg;
using ks::test::Syntax;
using ks::test::Tok;

// The list of messages must not be empty, since the test takes the code of its last element.
struct ErrorCase {
    std::string sql;
    Tok token;  // the first token
    std::vector<Msg> messages;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ErrorCase. It names a failing case by its SQL text instead of a dump of its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.sql;
}

class Errors : public testing::TestWithParam<ErrorCase> {};

// Reads just the first token, then compares the code, the token and the complete message list. A
// second message from the same input would therefore fail the case, as would one with a different
// trailing text.
TEST_P(Errors, AreRegisteredWithTheirText) {
    Lexer lexer(GetParam().sql);
    EXPECT_EQ(lexer.Next(), GetParam().token);
    EXPECT_EQ(lexer.last_code(), GetParam().messages.back().code);
    EXPECT_EQ(lexer.Messages(), GetParam().messages);
}

// 300 characters are more than a token of the default size takes, and 255 is what remains of them.
// Capital letters are used because names are folded to upper case, so the same string serves for
// the name and for the literal.
const std::string k300(300, 'Q');
const std::string k255(255, 'Q');

// The cases pair each message with the part of the token that survives: B'0a1' drops the a and
// yields 01, while an illegal date keeps its text unchanged. DATE '2024 is reported for the
// missing quote alone, not for its incomplete date as well.
INSTANTIATE_TEST_SUITE_P(
    Lexer, Errors,
    testing::Values(
        ErrorCase{"/* open", {DBC_TOKEN_END, ""}, {Syntax("Unterminated comment ")}},
        ErrorCase{"'Smith",
                  {DBC_TOKEN_CHARACTER_LITERAL, "Smith"},
                  {Syntax("Missing quote for delimiting a literal ")}},
        ErrorCase{"B'01",
                  {DBC_TOKEN_BIT_LITERAL, "01"},
                  {Syntax("Missing quote for delimiting a literal ")}},
        ErrorCase{"DATE '2024",
                  {DBC_TOKEN_DATE_LITERAL, "2024"},
                  {Syntax("Missing quote for delimiting a literal ")}},
        ErrorCase{"\"Order",
                  {DBC_TOKEN_DELIMITED_IDENTIFIER, "Order"},
                  {Syntax("Missing double quote for delimiting an identifier ")}},
        ErrorCase{"B'0a1'",
                  {DBC_TOKEN_BIT_LITERAL, "01"},
                  {Syntax("A bit string literal contains a character different from '0' or '1' ")}},
        ErrorCase{"X'1g'",
                  {DBC_TOKEN_HEX_LITERAL, "1"},
                  {Syntax("A hex string literal contains a non hexadecimal character ")}},
        ErrorCase{"DATE '1.2.2024'",
                  {DBC_TOKEN_DATE_LITERAL, "1.2.2024"},
                  {Syntax("Illegal date literal 1.2.2024")}},
        ErrorCase{"TIME '12h00'",
                  {DBC_TOKEN_TIME_LITERAL, "12h00"},
                  {Syntax("Illegal time literal 12h00")}},
        ErrorCase{
            "1E", {DBC_TOKEN_APPROXIMATE_NUMERIC, "1E"}, {Syntax("Illegal numeric literal ")}},
        ErrorCase{
            "100Dollar", {DBC_TOKEN_UNSIGNED_INTEGER, "100"}, {Syntax("Missing separator 100")}},
        ErrorCase{"$amount",
                  {DBC_TOKEN_END, "$"},
                  {Syntax("The SQL statement contains an illegal character $")}},
        ErrorCase{k300,
                  {DBC_TOKEN_IDENTIFIER, k255},
                  {{"HY000", 1, DBC_ERROR,
                    "A literal/identifier/keyword of an SQL statement is too long " + k255}}},
        ErrorCase{"'" + k300 + "'",
                  {DBC_TOKEN_CHARACTER_LITERAL, k255},
                  {{"HY000", 1, DBC_ERROR,
                    "A literal/identifier/keyword of an SQL statement is too long " + k255}}}));

// The characters that no token may start with, each stored as the text of an
// end token; the scan then goes on behind it.
TEST(Lexer, IllegalCharactersEndTheStatementAndScanningGoesOn) {
    // The NUL is built with a count because a string made from the literal "\0" would be empty.
    // The others cover punctuation, control characters, and bytes from 0x80 up.
    const std::string illegal[] = {
        "!",    "#",    "$",    "@",    "\\",   "`",    "~",
        "\x7F", "\x80", "\xA7", "\xFF", "\x01", "\x1F", std::string(1, '\0')};
    for (const std::string& c : illegal) {
        // Traced as a number, since several of these bytes cannot be printed. The step through
        // unsigned char keeps 0xFF at 255 where char is signed.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c[0])));
        Lexer lexer("a " + c + "b");
        EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_IDENTIFIER, "A"}));
        EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_END, c}));
        // Positions count from zero: a is at 0, the blank at 1 and the illegal character at 2. The
        // b follows it without a blank, so the scan must have passed over exactly one character.
        EXPECT_EQ(lexer.token().pos, 2);
        EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_IDENTIFIER, "B"}));
        // A raw NUL would end the message text early, so that character is expected by its name.
        const std::string text = "The SQL statement contains an illegal character " +
                                 (c[0] == '\0' ? std::string("NUL") : c);
        EXPECT_EQ(lexer.Messages(), (std::vector<Msg>{Syntax(text)}));
    }
}

// A NUL inside a name, a literal or a comment would cut the text it is in:
// wherever it stands the statement is refused, once however often looking
// ahead reads it, and the tokens around it are read as before.
TEST(Lexer, ANulAnywhereIsRefusedOnce) {
    const std::string nul(1, '\0');
    // Names and character literals keep the NUL in their text, whereas the hex literal drops it
    // and gives 01. In the {ts case the first token is just the brace, with the NUL still ahead of
    // it. The last case has two NULs in a row and still expects one message.
    const struct {
        std::string sql;
        Tok first;
    } cases[] = {
        {"\"A" + nul + "B\"", {DBC_TOKEN_DELIMITED_IDENTIFIER, "A" + nul + "B"}},
        {"'x" + nul + "y'", {DBC_TOKEN_CHARACTER_LITERAL, "x" + nul + "y"}},
        {"X'0" + nul + "1'", {DBC_TOKEN_HEX_LITERAL, "01"}},
        {"{ts '2024-01-01" + nul + " 10:00:00'}", {DBC_TOKEN_LEFT_BRACE, "{"}},
        {"/* " + nul + " */ a", {DBC_TOKEN_IDENTIFIER, "A"}},
        {"-- " + nul + "\n a", {DBC_TOKEN_IDENTIFIER, "A"}},
        {"a" + nul + nul, {DBC_TOKEN_IDENTIFIER, "A"}},
    };
    const Msg refused = Syntax("The SQL statement contains an illegal character NUL");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.sql));
        Lexer lexer(c.sql);
        EXPECT_EQ(lexer.Next(), c.first);
        // The rest of the text is read as well, so that a NUL met again after looking ahead would
        // have its chance to be reported a second time.
        lexer.All();
        const std::vector<Msg> messages = lexer.Messages();
        // Counts this one message and requires it to be the first, so a case may register other
        // messages after it without failing.
        EXPECT_EQ(std::count(messages.begin(), messages.end(), refused), 1);
        EXPECT_EQ(messages.front(), refused);
    }
    // The same texts without it pass.
    Lexer clean("\"AB\" 'xy' /* */ a");
    clean.All();
    EXPECT_TRUE(clean.Messages().empty());
}

// A size of 16 leaves 15 characters. The name of 300 is cut to 15 and its remainder skipped, since
// SHORT comes next. SHORT and X fit and add no message, which shows that the overlong state does
// not carry over from the token before.
TEST(Lexer, EveryOverlongTokenIsReportedOnceAndTheNextStartsFresh) {
    Lexer lexer(k300 + " short " + std::string(20, '7') + " x", Lexer::Environment(), 16);
    EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_IDENTIFIER, std::string(15, 'Q')}));
    EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_IDENTIFIER, "SHORT"}));
    EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_UNSIGNED_INTEGER, std::string(15, '7')}));
    EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_IDENTIFIER, "X"}));
    const std::string too_long = "A literal/identifier/keyword of an SQL statement is too long ";
    EXPECT_EQ(lexer.Messages(),
              (std::vector<Msg>{{"HY000", 1, DBC_ERROR, too_long + std::string(15, 'Q')},
                                {"HY000", 1, DBC_ERROR, too_long + std::string(15, '7')}}));
}

// Size 2 is one character and the terminator. The operator keeps its type although its text is cut
// to "<", but SELECT cut to S is no longer found as a keyword. The two messages belong to these
// two tokens; the cut description of the end token adds none.
TEST(Lexer, TheSmallestTokenHoldsOneCharacter) {
    Lexer lexer("<> SELECT", Lexer::Environment(), 2);
    EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_NOT_EQUAL, "<"}));
    EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_IDENTIFIER, "S"}));
    EXPECT_EQ(lexer.Next().type, DBC_TOKEN_END);
    EXPECT_STREQ(lexer.token().string, "<");
    EXPECT_EQ(lexer.Messages().size(), 2u);
}

TEST(Lexer, ReservedWordsAreReportedAsInformation) {
    // Declared ahead of the lexer, so it is destroyed after the scan that uses it.
    ks::test::ScopedEnvironment env(ks::dbc::kSqlKeywords, "USERS,LOCK,ORDER_LINES,DESC");
    // Whole words are compared: ORDER, LINES and LOCKS resemble entries of the list but are not
    // reported. DESC is in the list, yet it is a keyword of the table and so never becomes an
    // identifier to report.
    Lexer lexer("SELECT users, lock, Order_Lines, order, lines, desc FROM locks", env.get());
    std::vector<Tok> tokens = lexer.All();
    // Stops the test here if the count is wrong, before the fixed indexes below could run past the
    // end of a shorter list. Eight words, five commas, FROM and the end token would not add up; it
    // is seven words up to desc, five commas, FROM, locks and the end token.
    ASSERT_EQ(tokens.size(), 15u);
    EXPECT_EQ(tokens[1], (Tok{DBC_TOKEN_IDENTIFIER, "USERS"}));
    EXPECT_EQ(tokens[7], (Tok{DBC_KW_ORDER, "ORDER"}));
    EXPECT_EQ(tokens[11], (Tok{DBC_KW_DESC, "DESC"}));
    EXPECT_EQ(lexer.last_code(), DBC_SUCCESS_WITH_INFO);
    const std::string reserved = "An identifier is a reserved word in the DBC module ";
    EXPECT_EQ(lexer.Messages(),
              (std::vector<Msg>{{"01000", 0, DBC_SUCCESS_WITH_INFO, reserved + "USERS"},
                                {"01000", 0, DBC_SUCCESS_WITH_INFO, reserved + "LOCK"},
                                {"01000", 0, DBC_SUCCESS_WITH_INFO, reserved + "ORDER_LINES"}}));
}

TEST(Lexer, AMissingScanOrUnusableTokenIsAnInvalidArgument) {
    Lexer lexer("SELECT");
    // Serves as the buffer of the record with size 1, which has no room beside the terminator. It
    // must still read "unset" at the end, so a refused call may not even write an empty string.
    char text[8] = "unset";
    DBCTOKEN_S one_char{-1, 0, 0, 0, 1, text};
    DBCTOKEN_S no_buffer{-1, 0, 0, 0, 256, nullptr};
    const Msg invalid{"HY009", 0, DBC_ERROR, ""};
    struct Call {
        const char* what;
        std::function<DBCRETURN()> call;
    };
    // The calls are stored as functions so that one loop can check them all. They capture by
    // reference and run while the lexer and both records are still alive.
    const Call calls[] = {
        {"token without scan",
         [&] { return DBCGetSqlTokenS(lexer.queue(), nullptr, &lexer.token()); }},
        {"token without record",
         [&] { return DBCGetSqlTokenS(lexer.queue(), lexer.scan(), nullptr); }},
        {"token of one byte",
         [&] { return DBCGetSqlTokenS(lexer.queue(), lexer.scan(), &one_char); }},
        {"token without buffer",
         [&] { return DBCGetSqlTokenS(lexer.queue(), lexer.scan(), &no_buffer); }},
        {"character of one byte",
         [&] { return DBCGetSqlCharacterS(lexer.queue(), lexer.scan(), &one_char); }},
        {"consume without scan",
         [&] { return DBCConsumeTokenS(lexer.queue(), nullptr, &lexer.token(), 0); }},
        {"consume of one byte",
         [&] { return DBCConsumeCharacterS(lexer.queue(), lexer.scan(), &one_char, -1); }},
        {"host token without record",
         [&] { return DBCConsumeHostLanguageTokenS(lexer.queue(), lexer.scan(), nullptr, 0, 3); }},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), DBC_ERROR);
        EXPECT_EQ(lexer.Messages(), std::vector<Msg>{invalid});
        DBCResetMsgCodeS(lexer.queue(), DBC_ERROR);
    }
    EXPECT_STREQ(text, "unset");
    // The scan was not disturbed.
    EXPECT_EQ(lexer.Next(), (Tok{DBC_KW_SELECT, "SELECT"}));
}

}  // namespace
