// Literals and numbers, with the messages each one leaves in the queue.
#include <gtest/gtest.h>

#include "lib/dbc/messages/messages.h"
#include "tests/lexer/lexer_fixture.h"

namespace {

using ks::test::Syntax;
using ks::test::Tok;
using ks::test::TokenCase;
using ks::test::TokenStream;

// Feeds short SQL texts to the lexer and pins the tokens and queued messages for quoted strings,
// numbers, date and time literals and a few reserved words. Each suite hands TokenCase rows to the
// shared TokenStream fixture, so a row is only data: the text, its tokens without the end token,
// and the messages in queue order. A malformed literal gives a token as well as a message: X'C0G1
// ' keeps C01 and queues one message each for the G and the blank. A literal without a prefix
// joins the one before it, while a prefixed one starts a new token, as n'y' does.
INSTANTIATE_TEST_SUITE_P(
    Strings, TokenStream,
    testing::Values(
        TokenCase{"'it''s'", {{DBC_TOKEN_CHARACTER_LITERAL, "it's"}}, {}},
        TokenCase{"''", {{DBC_TOKEN_CHARACTER_LITERAL, ""}}, {}},
        TokenCase{"'O''Brien' , 'x'",
                  {{DBC_TOKEN_CHARACTER_LITERAL, "O'Brien"},
                   {DBC_TOKEN_COMMA, ","},
                   {DBC_TOKEN_CHARACTER_LITERAL, "x"}},
                  {}},
        // Adjacent literals join across white space and comments.
        TokenCase{"'ab' /* comment */ 'cd'", {{DBC_TOKEN_CHARACTER_LITERAL, "abcd"}}, {}},
        TokenCase{"'Main St.'\n  -- street\n  ', Springfield'",
                  {{DBC_TOKEN_CHARACTER_LITERAL, "Main St., Springfield"}},
                  {}},
        TokenCase{"'ab' 'cd",
                  {{DBC_TOKEN_CHARACTER_LITERAL, "abcd"}},
                  {Syntax("Missing quote for delimiting a literal ")}},
        TokenCase{"'a;b' -- ; c\n", {{DBC_TOKEN_CHARACTER_LITERAL, "a;b"}}, {}},
        TokenCase{"N'Müller' 'x' n'y'",
                  {{DBC_TOKEN_CHARACTER_LITERAL, "Müllerx"}, {DBC_TOKEN_CHARACTER_LITERAL, "y"}},
                  {}},
        TokenCase{"NAME", {{DBC_TOKEN_IDENTIFIER, "NAME"}}, {}},
        TokenCase{"B'1010' '0' b'1'",
                  {{DBC_TOKEN_BIT_LITERAL, "10100"}, {DBC_TOKEN_BIT_LITERAL, "1"}},
                  {}},
        TokenCase{"B'1021'", {{DBC_TOKEN_BIT_LITERAL, "101"}}, {Syntax(DBCMSG_ILLEGAL_BIT_CHAR_S)}},
        TokenCase{"X'0aFF'\n'7E'", {{DBC_TOKEN_HEX_LITERAL, "0aFF7E"}}, {}},
        TokenCase{"X'C0G1 '",
                  {{DBC_TOKEN_HEX_LITERAL, "C01"}},
                  {Syntax(DBCMSG_ILLEGAL_HEX_CHAR_S), Syntax(DBCMSG_ILLEGAL_HEX_CHAR_S)}},
        TokenCase{"X'AB", {{DBC_TOKEN_HEX_LITERAL, "AB"}}, {Syntax(DBCMSG_MISSING_QUOTE_S)}},
        TokenCase{"\"a b\"", {{DBC_TOKEN_DELIMITED_IDENTIFIER, "a b"}}, {}},
        TokenCase{
            "\"Order \"\"Lines\"\"\"", {{DBC_TOKEN_DELIMITED_IDENTIFIER, "Order \"Lines\""}}, {}},
        TokenCase{"\"unfinished",
                  {{DBC_TOKEN_DELIMITED_IDENTIFIER, "unfinished"}},
                  {Syntax(DBCMSG_MISSING_DOUBLE_QUOTE_S)}},
        // Without the bracket attribute "[" is punctuation.
        TokenCase{"[Item Lines]",
                  {{DBC_TOKEN_LEFT_BRACKET, "["},
                   {DBC_TOKEN_IDENTIFIER, "ITEM"},
                   {DBC_TOKEN_IDENTIFIER, "LINES"},
                   {DBC_TOKEN_RIGHT_BRACKET, "]"}},
                  {}}));

// The form of a number picks its type: digits alone are an integer, a period makes it exact, an
// exponent makes it approximate, and a directly attached K, M or G makes it a LOB length. A period
// in front is not part of the number, so .5 gives two tokens. A letter straight after the number
// queues a message with the text read so far: in 10KB the K is taken first, so the message names
// 10K and B is left as an identifier. An underscore brings no such message. Only the binary prefix
// changes case, from 0b to 0B; 6e23 and 2m stay as written.
INSTANTIATE_TEST_SUITE_P(
    Numbers, TokenStream,
    testing::Values(
        TokenCase{"42", {{DBC_TOKEN_UNSIGNED_INTEGER, "42"}}, {}},
        TokenCase{"1.5", {{DBC_TOKEN_EXACT_NUMERIC, "1.5"}}, {}},
        TokenCase{"7.", {{DBC_TOKEN_EXACT_NUMERIC, "7."}}, {}},
        TokenCase{"12.5E-3", {{DBC_TOKEN_APPROXIMATE_NUMERIC, "12.5E-3"}}, {}},
        TokenCase{
            "6e23 1E+5",
            {{DBC_TOKEN_APPROXIMATE_NUMERIC, "6e23"}, {DBC_TOKEN_APPROXIMATE_NUMERIC, "1E+5"}},
            {}},
        TokenCase{"3E+",
                  {{DBC_TOKEN_APPROXIMATE_NUMERIC, "3E+"}},
                  {Syntax(DBCMSG_ILLEGAL_NUMERIC_LITERAL_S)}},
        TokenCase{"2.5e)",
                  {{DBC_TOKEN_APPROXIMATE_NUMERIC, "2.5e"}, {DBC_TOKEN_RIGHT_PAREN, ")"}},
                  {Syntax(DBCMSG_ILLEGAL_NUMERIC_LITERAL_S)}},
        TokenCase{"10K 2m 1G",
                  {{DBC_TOKEN_LOB_LENGTH, "10K"},
                   {DBC_TOKEN_LOB_LENGTH, "2m"},
                   {DBC_TOKEN_LOB_LENGTH, "1G"}},
                  {}},
        TokenCase{"10KB",
                  {{DBC_TOKEN_LOB_LENGTH, "10K"}, {DBC_TOKEN_IDENTIFIER, "B"}},
                  {Syntax("Missing separator 10K")}},
        TokenCase{"12AB",
                  {{DBC_TOKEN_UNSIGNED_INTEGER, "12"}, {DBC_TOKEN_IDENTIFIER, "AB"}},
                  {Syntax("Missing separator 12")}},
        TokenCase{"3.14x",
                  {{DBC_TOKEN_EXACT_NUMERIC, "3.14"}, {DBC_TOKEN_IDENTIFIER, "X"}},
                  {Syntax("Missing separator 3.14")}},
        TokenCase{"12_3",
                  {{DBC_TOKEN_UNSIGNED_INTEGER, "12"},
                   {DBC_TOKEN_UNDERSCORE, "_"},
                   {DBC_TOKEN_UNSIGNED_INTEGER, "3"}},
                  {}},
        TokenCase{"0b101", {{DBC_TOKEN_BINARY_NUMBER, "0B101"}}, {}},
        TokenCase{"0B1102",
                  {{DBC_TOKEN_BINARY_NUMBER, "0B110"}, {DBC_TOKEN_UNSIGNED_INTEGER, "2"}},
                  {Syntax(DBCMSG_ILLEGAL_BIT_CHAR_S)}},
        TokenCase{"0b1.0",
                  {{DBC_TOKEN_BINARY_NUMBER, "0B1"},
                   {DBC_TOKEN_PERIOD, "."},
                   {DBC_TOKEN_UNSIGNED_INTEGER, "0"}},
                  {Syntax(DBCMSG_ILLEGAL_BIT_CHAR_S)}},
        TokenCase{"007", {{DBC_TOKEN_UNSIGNED_INTEGER, "007"}}, {}},
        TokenCase{".5", {{DBC_TOKEN_PERIOD, "."}, {DBC_TOKEN_UNSIGNED_INTEGER, "5"}}, {}}));

// DATE, TIME and TIMESTAMP form a literal only when a quoted text follows, across white space and
// comments if need be; otherwise they stay keywords, as in the row with the comma. The token holds
// just the quoted text. Dates and times are checked for shape: a date needs three parts joined by
// hyphens and nothing behind them, so 2024-3-1 passes and a trailing blank fails. A time may end
// in a bare period, but an offset after that period needs fraction digits first, and the offset
// itself needs hours and minutes. A text of the wrong shape is still delivered in full and
// repeated in the message.
INSTANTIATE_TEST_SUITE_P(
    DatesAndTimes, TokenStream,
    testing::Values(
        TokenCase{"DATE '2024-03-01'", {{DBC_TOKEN_DATE_LITERAL, "2024-03-01"}}, {}},
        // Values are not range-checked.
        TokenCase{"date '2024-02-30'", {{DBC_TOKEN_DATE_LITERAL, "2024-02-30"}}, {}},
        TokenCase{"DATE\n  /* due */ '2024-3-1'", {{DBC_TOKEN_DATE_LITERAL, "2024-3-1"}}, {}},
        TokenCase{"DATE '2024-02'",
                  {{DBC_TOKEN_DATE_LITERAL, "2024-02"}},
                  {Syntax("Illegal date literal 2024-02")}},
        TokenCase{"DATE '2024-02-01 '",
                  {{DBC_TOKEN_DATE_LITERAL, "2024-02-01 "}},
                  {Syntax("Illegal date literal 2024-02-01 ")}},
        TokenCase{"DATE '2024/02/01'",
                  {{DBC_TOKEN_DATE_LITERAL, "2024/02/01"}},
                  {Syntax("Illegal date literal 2024/02/01")}},
        TokenCase{"DATE, TIME)",
                  {{DBC_KW_DATE, "DATE"},
                   {DBC_TOKEN_COMMA, ","},
                   {DBC_KW_TIME, "TIME"},
                   {DBC_TOKEN_RIGHT_PAREN, ")"}},
                  {}},
        TokenCase{"TIME '10:00:00'", {{DBC_TOKEN_TIME_LITERAL, "10:00:00"}}, {}},
        TokenCase{"TIME '10:00:00.'", {{DBC_TOKEN_TIME_LITERAL, "10:00:00."}}, {}},
        TokenCase{"TIME '10:00:00.5+01:00'", {{DBC_TOKEN_TIME_LITERAL, "10:00:00.5+01:00"}}, {}},
        TokenCase{"TIME '23:59:59.999999'", {{DBC_TOKEN_TIME_LITERAL, "23:59:59.999999"}}, {}},
        TokenCase{"TIME '08:30:00-05:00'", {{DBC_TOKEN_TIME_LITERAL, "08:30:00-05:00"}}, {}},
        TokenCase{"TIME '10:00'",
                  {{DBC_TOKEN_TIME_LITERAL, "10:00"}},
                  {Syntax("Illegal time literal 10:00")}},
        TokenCase{"TIME '10:00:00+01'",
                  {{DBC_TOKEN_TIME_LITERAL, "10:00:00+01"}},
                  {Syntax("Illegal time literal 10:00:00+01")}},
        TokenCase{"TIME '10:00:00.+01:00'",
                  {{DBC_TOKEN_TIME_LITERAL, "10:00:00.+01:00"}},
                  {Syntax("Illegal time literal 10:00:00.+01:00")}},
        TokenCase{"TIME '10:00:00 PM'",
                  {{DBC_TOKEN_TIME_LITERAL, "10:00:00 PM"}},
                  {Syntax("Illegal time literal 10:00:00 PM")}},
        // Timestamps are taken as written.
        TokenCase{"TIMESTAMP 'next tuesday'", {{DBC_TOKEN_TIMESTAMP_LITERAL, "next tuesday"}}, {}},
        // No doubling inside a date literal: the second quote starts a literal.
        TokenCase{"DATE '2024-01-01''x'",
                  {{DBC_TOKEN_DATE_LITERAL, "2024-01-01"}, {DBC_TOKEN_CHARACTER_LITERAL, "x"}},
                  {}},
        TokenCase{"TIMESTAMP '2024-01-01",
                  {{DBC_TOKEN_TIMESTAMP_LITERAL, "2024-01-01"}},
                  {Syntax(DBCMSG_MISSING_QUOTE_S)}}));

// Reserved words are found in either case and delivered in upper case, so False comes out as
// FALSE. K, M and G are multiplier tokens only as whole words: KB is an ordinary identifier,
// because the type is settled by the complete word and not by its first letter. The blanks matter
// here, since a letter written directly behind a number, as in 10K, becomes part of a single LOB
// length token instead.
INSTANTIATE_TEST_SUITE_P(Words, TokenStream,
                         testing::Values(TokenCase{"true False UNKNOWN",
                                                   {{DBC_TOKEN_BOOLEAN_LITERAL, "TRUE"},
                                                    {DBC_TOKEN_BOOLEAN_LITERAL, "FALSE"},
                                                    {DBC_TOKEN_BOOLEAN_LITERAL, "UNKNOWN"}},
                                                   {}},
                                         TokenCase{"k M g KB",
                                                   {{DBC_TOKEN_MULTIPLIER, "K"},
                                                    {DBC_TOKEN_MULTIPLIER, "M"},
                                                    {DBC_TOKEN_MULTIPLIER, "G"},
                                                    {DBC_TOKEN_IDENTIFIER, "KB"}},
                                                   {}}));

}  // namespace
