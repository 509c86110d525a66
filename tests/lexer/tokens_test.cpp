// Whole statements of the kind applications send, read token by token.
#include <gtest/gtest.h>

#include "tests/lexer/lexer_fixture.h"

namespace {

using ks::test::End;
using ks::test::Lexer;
using ks::test::Tok;
using ks::test::TokenCase;
using ks::test::TokenStream;

// Builds the expected token for an undelimited identifier. The text has to be given in upper case,
// because the lexer folds such names: `c.custno` is read as C, a period and CUSTNO. A delimited
// name keeps its case and has a type of its own, so "Savings Plans" is written out in its case
// instead of going through here.
Tok Id(const char* text) {
    return {DBC_TOKEN_IDENTIFIER, text};
}

// Reads the whole statement of one case and compares the tokens, then the messages, then the token
// the lexer is left standing on. All() hands back the end token as its last element, and
// lexer.token() still describes that end token afterwards, which the final check relies on.
TEST_P(TokenStream, ReadsAsExpected) {
    Lexer lexer(GetParam().sql);
    // A copy, since the parameter is shared and constant while the end token still has to be
    // added.
    std::vector<Tok> expected = GetParam().tokens;
    // The cases leave the end token out, so it is added here for all of them. "select a From t"
    // therefore expects five tokens, not four.
    expected.push_back(End);
    EXPECT_EQ(lexer.All(), expected);
    // Compared after All(), so that reports made while the statement was being read are included.
    EXPECT_EQ(lexer.Messages(), GetParam().messages);
    // The end token carries its description as text but counts no characters.
    EXPECT_STREQ(lexer.token().string, "<end of statement>");
}

// Several pairs here differ in small ways. The escape {d '2024-03-01'} stays a brace, the
// identifier D and a character literal, while TIMESTAMP with its string becomes one timestamp
// literal. INTEGER is a keyword, INT an identifier. 2 is an unsigned integer, 1000.50 exact and
// 12.5E-3 approximate, each with its spelling kept. Quotes are not part of a literal's text, and
// keywords come back in upper case however they were typed. Two question marks in a row are two
// tokens.
INSTANTIATE_TEST_SUITE_P(
    Statements, TokenStream,
    testing::Values(TokenCase{"select a From t",
                              {{DBC_KW_SELECT, "SELECT"}, Id("A"), {DBC_KW_FROM, "FROM"}, Id("T")}},
                    TokenCase{
                        "SELECT c.custno, c.Name FROM customers c\n"
                        "  WHERE c.balance >= 1000.50 AND c.region <> 'North' ORDER BY 2 DESC;",
                        {{DBC_KW_SELECT, "SELECT"},
                         Id("C"),
                         {DBC_TOKEN_PERIOD, "."},
                         Id("CUSTNO"),
                         {DBC_TOKEN_COMMA, ","},
                         Id("C"),
                         {DBC_TOKEN_PERIOD, "."},
                         Id("NAME"),
                         {DBC_KW_FROM, "FROM"},
                         Id("CUSTOMERS"),
                         Id("C"),
                         {DBC_KW_WHERE, "WHERE"},
                         Id("C"),
                         {DBC_TOKEN_PERIOD, "."},
                         Id("BALANCE"),
                         {DBC_TOKEN_GREATER_EQUAL, ">="},
                         {DBC_TOKEN_EXACT_NUMERIC, "1000.50"},
                         {DBC_KW_AND, "AND"},
                         Id("C"),
                         {DBC_TOKEN_PERIOD, "."},
                         Id("REGION"),
                         {DBC_TOKEN_NOT_EQUAL, "<>"},
                         {DBC_TOKEN_CHARACTER_LITERAL, "North"},
                         {DBC_KW_ORDER, "ORDER"},
                         {DBC_KW_BY, "BY"},
                         {DBC_TOKEN_UNSIGNED_INTEGER, "2"},
                         {DBC_KW_DESC, "DESC"},
                         {DBC_TOKEN_SEMICOLON, ";"}}},
                    TokenCase{"INSERT INTO orders (ordno, orddate, amount) "
                              "VALUES (?, {d '2024-03-01'}, 12.5E-3)",
                              {{DBC_KW_INSERT, "INSERT"},
                               {DBC_KW_INTO, "INTO"},
                               Id("ORDERS"),
                               {DBC_TOKEN_LEFT_PAREN, "("},
                               Id("ORDNO"),
                               {DBC_TOKEN_COMMA, ","},
                               Id("ORDDATE"),
                               {DBC_TOKEN_COMMA, ","},
                               Id("AMOUNT"),
                               {DBC_TOKEN_RIGHT_PAREN, ")"},
                               {DBC_KW_VALUES, "VALUES"},
                               {DBC_TOKEN_LEFT_PAREN, "("},
                               {DBC_TOKEN_QUESTION, "?"},
                               {DBC_TOKEN_COMMA, ","},
                               {DBC_TOKEN_LEFT_BRACE, "{"},
                               Id("D"),
                               {DBC_TOKEN_CHARACTER_LITERAL, "2024-03-01"},
                               {DBC_TOKEN_RIGHT_BRACE, "}"},
                               {DBC_TOKEN_COMMA, ","},
                               {DBC_TOKEN_APPROXIMATE_NUMERIC, "12.5E-3"},
                               {DBC_TOKEN_RIGHT_PAREN, ")"}}},
                    TokenCase{"update Accounts set Balance=Balance*1.05 "
                              "where AcctNo in (select AcctNo from \"Savings Plans\")",
                              {{DBC_KW_UPDATE, "UPDATE"},
                               Id("ACCOUNTS"),
                               {DBC_KW_SET, "SET"},
                               Id("BALANCE"),
                               {DBC_TOKEN_EQUAL, "="},
                               Id("BALANCE"),
                               {DBC_TOKEN_ASTERISK, "*"},
                               {DBC_TOKEN_EXACT_NUMERIC, "1.05"},
                               {DBC_KW_WHERE, "WHERE"},
                               Id("ACCTNO"),
                               {DBC_KW_IN, "IN"},
                               {DBC_TOKEN_LEFT_PAREN, "("},
                               {DBC_KW_SELECT, "SELECT"},
                               Id("ACCTNO"),
                               {DBC_KW_FROM, "FROM"},
                               {DBC_TOKEN_DELIMITED_IDENTIFIER, "Savings Plans"},
                               {DBC_TOKEN_RIGHT_PAREN, ")"}}},
                    TokenCase{"CREATE TABLE items (itemno INTEGER NOT NULL, descr VARCHAR(40), "
                              "price DECIMAL(9,2), PRIMARY KEY (itemno)) FILENAME 'items.dat'",
                              {{DBC_KW_CREATE, "CREATE"},
                               {DBC_KW_TABLE, "TABLE"},
                               Id("ITEMS"),
                               {DBC_TOKEN_LEFT_PAREN, "("},
                               Id("ITEMNO"),
                               {DBC_KW_INTEGER, "INTEGER"},
                               {DBC_KW_NOT, "NOT"},
                               {DBC_KW_NULL, "NULL"},
                               {DBC_TOKEN_COMMA, ","},
                               Id("DESCR"),
                               {DBC_KW_VARCHAR, "VARCHAR"},
                               {DBC_TOKEN_LEFT_PAREN, "("},
                               {DBC_TOKEN_UNSIGNED_INTEGER, "40"},
                               {DBC_TOKEN_RIGHT_PAREN, ")"},
                               {DBC_TOKEN_COMMA, ","},
                               Id("PRICE"),
                               {DBC_KW_DECIMAL, "DECIMAL"},
                               {DBC_TOKEN_LEFT_PAREN, "("},
                               {DBC_TOKEN_UNSIGNED_INTEGER, "9"},
                               {DBC_TOKEN_COMMA, ","},
                               {DBC_TOKEN_UNSIGNED_INTEGER, "2"},
                               {DBC_TOKEN_RIGHT_PAREN, ")"},
                               {DBC_TOKEN_COMMA, ","},
                               {DBC_KW_PRIMARY, "PRIMARY"},
                               {DBC_KW_KEY, "KEY"},
                               {DBC_TOKEN_LEFT_PAREN, "("},
                               Id("ITEMNO"),
                               {DBC_TOKEN_RIGHT_PAREN, ")"},
                               {DBC_TOKEN_RIGHT_PAREN, ")"},
                               {DBC_KW_FILENAME, "FILENAME"},
                               {DBC_TOKEN_CHARACTER_LITERAL, "items.dat"}}},
                    TokenCase{"SELECT first_name||' '||last_name, qty%12, flags&4, mask^255, "
                              "obj->attr, val::int FROM emp_2024",
                              {{DBC_KW_SELECT, "SELECT"},      Id("FIRST_NAME"),
                               {DBC_TOKEN_CONCAT, "||"},       {DBC_TOKEN_CHARACTER_LITERAL, " "},
                               {DBC_TOKEN_CONCAT, "||"},       Id("LAST_NAME"),
                               {DBC_TOKEN_COMMA, ","},         Id("QTY"),
                               {DBC_TOKEN_PERCENT, "%"},       {DBC_TOKEN_UNSIGNED_INTEGER, "12"},
                               {DBC_TOKEN_COMMA, ","},         Id("FLAGS"),
                               {DBC_TOKEN_AMPERSAND, "&"},     {DBC_TOKEN_UNSIGNED_INTEGER, "4"},
                               {DBC_TOKEN_COMMA, ","},         Id("MASK"),
                               {DBC_TOKEN_CIRCUMFLEX, "^"},    {DBC_TOKEN_UNSIGNED_INTEGER, "255"},
                               {DBC_TOKEN_COMMA, ","},         Id("OBJ"),
                               {DBC_TOKEN_ARROW, "->"},        Id("ATTR"),
                               {DBC_TOKEN_COMMA, ","},         Id("VAL"),
                               {DBC_TOKEN_DOUBLE_COLON, "::"}, Id("INT"),
                               {DBC_KW_FROM, "FROM"},          Id("EMP_2024")}},
                    TokenCase{"DELETE FROM audit_trail WHERE ts < TIMESTAMP '2023-12-31 23:59:59' "
                              "AND level <= 3 AND msg IS NOT NULL AND done = TRUE",
                              {{DBC_KW_DELETE, "DELETE"},
                               {DBC_KW_FROM, "FROM"},
                               Id("AUDIT_TRAIL"),
                               {DBC_KW_WHERE, "WHERE"},
                               Id("TS"),
                               {DBC_TOKEN_LESS, "<"},
                               {DBC_TOKEN_TIMESTAMP_LITERAL, "2023-12-31 23:59:59"},
                               {DBC_KW_AND, "AND"},
                               Id("LEVEL"),
                               {DBC_TOKEN_LESS_EQUAL, "<="},
                               {DBC_TOKEN_UNSIGNED_INTEGER, "3"},
                               {DBC_KW_AND, "AND"},
                               Id("MSG"),
                               {DBC_KW_IS, "IS"},
                               {DBC_KW_NOT, "NOT"},
                               {DBC_KW_NULL, "NULL"},
                               {DBC_KW_AND, "AND"},
                               Id("DONE"),
                               {DBC_TOKEN_EQUAL, "="},
                               {DBC_TOKEN_BOOLEAN_LITERAL, "TRUE"}}},
                    TokenCase{"SELECT * FROM t WHERE a > 0 AND b [1] = c ?? x",
                              {{DBC_KW_SELECT, "SELECT"},
                               {DBC_TOKEN_ASTERISK, "*"},
                               {DBC_KW_FROM, "FROM"},
                               Id("T"),
                               {DBC_KW_WHERE, "WHERE"},
                               Id("A"),
                               {DBC_TOKEN_GREATER, ">"},
                               {DBC_TOKEN_UNSIGNED_INTEGER, "0"},
                               {DBC_KW_AND, "AND"},
                               Id("B"),
                               {DBC_TOKEN_LEFT_BRACKET, "["},
                               {DBC_TOKEN_UNSIGNED_INTEGER, "1"},
                               {DBC_TOKEN_RIGHT_BRACKET, "]"},
                               {DBC_TOKEN_EQUAL, "="},
                               Id("C"),
                               {DBC_TOKEN_QUESTION, "?"},
                               {DBC_TOKEN_QUESTION, "?"},
                               Id("X")}}));

// Flags and positions: where each token starts, and whether white space
// stood directly before it.
TEST(Lexer, TokensKnowTheirPositionAndTheWhiteSpaceBeforeThem) {
    // Offsets count from 0: SELECT fills 0 to 5, the two blanks 6 and 7, a stands at 8, the line
    // end at 11, FROM at 14 to 17, the comment at 18 to 22 and t at 23.
    Lexer lexer("SELECT  a,b\n  FROM/*x*/t");
    struct Expected {
        const char* text;
        // Offset of the token's first character in the statement.
        DBCLEN pos;
        // Where the scan for this token began, which is directly behind the previous token. It is
        // smaller than pos when white space or a comment lies between the two: a has pos 8 but
        // scan position 6.
        DBCLEN scan_pos;
        KSBYTE_T flags;
    };
    const Expected expected[] = {
        {"SELECT", 0, 0, 0}, {"A", 8, 6, 1},      {",", 9, 9, 0},
        {"B", 10, 10, 0},    {"FROM", 14, 11, 1}, {"T", 23, 18, 0},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.text);
        // Next() has to come first in each round, as it moves the lexer on; the checks after it
        // look at the token it has just read.
        EXPECT_EQ(lexer.Next().text, e.text);
        EXPECT_EQ(lexer.token().pos, e.pos);
        // Asked after the token has been read, the scan position still gives the start of that
        // read and not its end; for FROM it is 11, not 18.
        EXPECT_EQ(DBCGetScanPosS(lexer.scan()), e.scan_pos);
        EXPECT_EQ(lexer.token().flags, e.flags);
    }
    EXPECT_EQ(lexer.Next().type, DBC_TOKEN_END);
    // The end token stands behind the last character, at the length of the text: t is at 23, so
    // the end is at 24.
    EXPECT_EQ(lexer.token().pos, 24);
}

// A parser's trial parse: remember the scan position, read ahead, go back and
// read the same tokens again.
TEST(Lexer, SettingTheScanPositionBackRereadsTheSameTokens) {
    // The semicolon stands behind a line comment, so both passes also have to end the comment at
    // the line end and carry on after it.
    Lexer lexer("SELECT a FROM t WHERE x = 'y' -- trailing\n;");
    lexer.Next();
    const Tok a = lexer.Next();
    // Taken after a has been read, yet it points before it: this is the position at which the read
    // of a began, offset 6, directly behind SELECT. Going back to it therefore rereads a as well.
    const DBCLEN before_a = DBCGetScanPosS(lexer.scan());
    std::vector<Tok> rest = lexer.All();
    // FROM, t, WHERE, x, =, 'y', the semicolon and the end token make eight. This is an ASSERT
    // because the next line indexes the vector.
    ASSERT_EQ(rest.size(), 8u);
    EXPECT_EQ(rest[6], (Tok{DBC_TOKEN_SEMICOLON, ";"}));
    // The lexer has already delivered its end token here, so going back has to work from the end
    // of the text too.
    DBCSetScanPosS(lexer.scan(), before_a);
    // rest starts at FROM but the second pass starts at a, so a goes to the front before the two
    // are compared: nine tokens in all.
    rest.insert(rest.begin(), a);
    EXPECT_EQ(lexer.All(), rest);
}

}  // namespace
