// The source reader and lexer: source formats, comment and continuation
// lines, tokens, picture strings.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/cobol/support.h"

namespace ks::cobol::test {
namespace {

// Feeds COBOL text held in memory to the reader and lexer and compares the tokens, flattened into
// one string, with an expected string. lex() makes a reader over the text, sets its format, pulls
// tokens until the end token and gathers the messages reported on the way; joined() then puts
// blanks between the tokens. A token prints as its class number, a colon and its text, with "K" in
// place of the number for keywords. The tests of options and push-back drive a reader directly,
// since they check state that lex() does not set or show.
struct Lexed {
    std::vector<std::string> tokens;  // "class:text"
    std::vector<CblMessage> messages;
};

// Every token of `text` read in `format`.
Lexed lex(const std::string& text, int32_t format, bool pictures_after_pic = true) {
    // The reader gets a raw pointer to this stream, so the source is declared first: locals are
    // destroyed in reverse order, and the stream outlives the reader.
    const TestSource source = TestSource::text(text);
    ReaderPtr reader(CblCreateReader(source.stream.get(), "lexed.cbl"));
    Diagnostics diagnostics;
    reader->diagnostics = &diagnostics;
    CblSetReaderOption(reader.get(), CBL_READER_FORMAT, format);
    Lexed out;
    CBLTOKEN token;
    bool picture_next = false;
    // The bound keeps a lexer that never reaches the end token from hanging the test; the overlong
    // token list then fails the comparison instead.
    for (int guard = 0; guard < 10000; ++guard) {
        // A picture needs its own call because ordinary lexing would split a string such as
        // "9(3).99" at its parentheses. The choice rests on the token before it.
        if (picture_next) {
            CblNextPicture(reader.get(), &token);
        } else {
            CblNextToken(reader.get(), &token);
        }
        if (token.cls == CBL_TOKEN_END) {
            break;
        }
        // PICTURE sets this too, because both spellings carry one number. The flag is worked out
        // anew after each token, so it covers one token only: the picture itself has class 98 and
        // clears it.
        picture_next = pictures_after_pic && token.cls == CBL_KW_PIC;
        // Keyword numbers start at CBL_KW_ACCESS, above the classes 98 and 99 of pictures and
        // other characters. Printing "K" keeps the expected strings independent of the keywords'
        // numbering.
        const bool keyword = token.cls >= CBL_KW_ACCESS;
        out.tokens.push_back((keyword ? std::string("K") : std::to_string(token.cls)) + ":" +
                             token.text);
    }
    out.messages = diagnostics.messages();
    return out;
}

// Token text is not escaped, so blanks inside a literal look like the blanks between tokens;
// kContinuedAbc relies on them being kept.
std::string joined(const std::vector<std::string>& tokens) {
    std::string out;
    for (const std::string& t : tokens) {
        out += (out.empty() ? "" : " ") + t;
    }
    return out;
}

struct TokenCase {
    const char* text;
    const char* tokens;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// TokenCase. Failures then show the source text.
void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << c.text;
}

// Two instantiations, Text and Pictures, share this fixture; their prefixes keep the test names
// apart, also from the plain test in Tokens further down.
class Tokens : public testing::TestWithParam<TokenCase> {};

TEST_P(Tokens, AreClassedAsTheSourceReads) {
    EXPECT_EQ(joined(lex(GetParam().text, CBL_FORMAT_FREE).tokens), GetParam().tokens);
}

// "05-AMOUNT" is one word because it holds a letter, while "05-12" gives a number, a minus and a
// number. A period belongs to a number only when a digit follows: "12.50" is one token, "10." is
// two. Commas and semicolons between words vanish. X"4142" becomes the text AB and H"80" the
// number 128, but only with the quote directly after the letter and valid digits; H"1G" stays a
// literal with the text 1G. A keyword keeps its own spelling, so THRU does not turn into THROUGH.
INSTANTIATE_TEST_SUITE_P(
    Text, Tokens,
    testing::Values(TokenCase{"01 cust-rec.", "2:01 1:CUST-REC 4:."},
                    TokenCase{"1ST-FIELD 05A 05-AMOUNT", "1:1ST-FIELD 1:05A 1:05-AMOUNT"},
                    TokenCase{"05-12 12.50 10. -12", "2:05 6:- 2:12 2:12.50 2:10 4:. 6:- 2:12"},
                    TokenCase{"VALUE 1.5", "K:VALUE 2:1.5"},
                    TokenCase{"OCCURS 10.", "K:OCCURS 2:10 4:."},
                    TokenCase{"'IT''S' \"A\"\"B\" 'x\"y'", "3:IT'S 3:A\"B 3:x\"y"},
                    TokenCase{"+ - * / = == < <= > >= ( ) :",
                              "5:+ 6:- 7:* 8:/ 9:= 14:== 10:< 12:<= 11:> 13:>= 99:( 99:) 99::"},
                    TokenCase{"A,B;C , D", "1:A 1:B 1:C 1:D"},
                    TokenCase{"computational-3 COMP-3 picture",
                              "K:COMPUTATIONAL-3 K:COMP-3 K:PICTURE"},
                    TokenCase{"THRU through", "K:THRU K:THROUGH"},
                    TokenCase{"ASSIGN TIMES INDEX", "1:ASSIGN 1:TIMES 1:INDEX"},
                    TokenCase{"caf\xe9", "1:CAF 99:\xe9"},
                    TokenCase{"VALUE .0. 12 X", "K:VALUE 2:.0 4:. 2:12 1:X"},
                    TokenCase{"VALUE +.5 -.25", "K:VALUE 5:+ 2:.5 6:- 2:.25"},
                    TokenCase{"X\"4142\" x'0d' H\"80\" h'ff'", "3:AB 3:\r 2:128 2:255"},
                    TokenCase{"X \"41\" X\"4\" N\"AB\"", "1:X 3:41 3:4 3:AB"},
                    TokenCase{"H\"1G\" X-1", "3:1G 1:X-1"}));

TEST(Keywords, Are102WithSynonymsSharingOneNumber) {
    size_t count = 0;
    const Keyword* table = KeywordTable(&count);
    // Adding or removing a keyword means changing this number too.
    ASSERT_EQ(count, 102u);
    for (size_t i = 0; i < count; ++i) {
        // Each entry must be found under its own number, so the same text entered twice with
        // different numbers would fail here.
        EXPECT_EQ(KeywordNumber(table[i].text), table[i].number) << table[i].text;
    }
    EXPECT_EQ(KeywordNumber("COMP"), KeywordNumber("COMPUTATIONAL"));
    EXPECT_EQ(KeywordNumber("COMP-X"), KeywordNumber("COMPUTATIONAL-X"));
    EXPECT_EQ(KeywordNumber("PIC"), KeywordNumber("PICTURE"));
    EXPECT_EQ(KeywordNumber("THRU"), KeywordNumber("THROUGH"));
    EXPECT_EQ(KeywordNumber("comp"), CBL_TOKEN_WORD);  // words are upper-cased first
    EXPECT_EQ(KeywordNumber("SYNC"), CBL_TOKEN_WORD);
}

// Picture strings end at blanks or at the entry's period.
INSTANTIATE_TEST_SUITE_P(
    Pictures, Tokens,
    testing::Values(TokenCase{"PIC 9(3).99.", "K:PIC 98:9(3).99 4:."},
                    TokenCase{"PIC X.", "K:PIC 98:X 4:."},
                    TokenCase{"pic zz,zz9.99 VALUE", "K:PIC 98:ZZ,ZZ9.99 K:VALUE"},
                    TokenCase{"PICTURE $$,$$9.99CR.", "K:PICTURE 98:$$,$$9.99CR 4:."},
                    TokenCase{"PIC X(5)", "K:PIC 98:X(5)"}));

struct FormatCase {
    const char* name;
    int32_t format;
    std::string text;
    std::string tokens;
};

class SourceFormats : public testing::TestWithParam<FormatCase> {};

TEST_P(SourceFormats, ReadOnlyTheTextArea) {
    const FormatCase& c = GetParam();
    const Lexed lexed = lex(c.text, c.format);
    EXPECT_EQ(joined(lexed.tokens), c.tokens);
    // Skipped areas and lines must be skipped silently: a message about a comment, a directive or
    // a sequence number fails the case.
    EXPECT_TRUE(lexed.messages.empty());
}

const std::string k600(600, 'A');

// Puts whatever is appended next at a known column: after padding to 72, "B.C.D.E" starts in
// column 73. A line longer than the width would be cut.
std::string padded(std::string line, size_t width) {
    line.resize(width, ' ');
    return line;
}

// The opening line is 22 characters long up to ABC, so 50 blanks fill it to column 72 before FG
// follows. The literal is 3 + 50 + 2 = 55 characters long, whether the source line holds those
// blanks or ends early.
const std::string kContinuedAbc = "2:01 1:A K:VALUE 3:ABC" + std::string(72 - 22, ' ') + "FG 4:.";

// The fixed cases turn on column 7, the indicator. A tab in column 1 leads to column 9, past it,
// so the text after the tab is read normally. A continued word drops the blanks after the hyphen,
// joining CUSTOMER-NA and ME. Fixed74 has no sequence area: its indicator is column 1 and its text
// ends at column 66, six columns earlier than in Fixed80.
INSTANTIATE_TEST_SUITE_P(
    Lines, SourceFormats,
    testing::Values(
        FormatCase{"SequenceNumbers", CBL_FORMAT_FIXED80, "000100 01  CUST-REC.\n",
                   "2:01 1:CUST-REC 4:."},
        FormatCase{"IdentificationArea", CBL_FORMAT_FIXED80,
                   padded("000100 01  A.", 72) + "B.C.D.E\n", "2:01 1:A 4:."},
        FormatCase{"CommentDebugAndPageLines", CBL_FORMAT_FIXED80,
                   "      * 01 X.\n      / 01 Y.\n      D 01 Z.\n      $SET ANS85\n       01 A.\n",
                   "2:01 1:A 4:."},
        FormatCase{"FloatingComment", CBL_FORMAT_FIXED80,
                   "       01 A. *> 01 B.\n       01 C 'x*>y'.\n",
                   "2:01 1:A 4:. 2:01 1:C 3:x*>y 4:."},
        FormatCase{"TabInColumnOne", CBL_FORMAT_FIXED80, "\t01 A.\n", "2:01 1:A 4:."},
        FormatCase{"ShortAndEmptyLines", CBL_FORMAT_FIXED80, "\n000100\n      \n       01 A.\n",
                   "2:01 1:A 4:."},
        FormatCase{"CarriageReturns", CBL_FORMAT_FIXED80, "       01 A.\r\n       01 B.\r\n",
                   "2:01 1:A 4:. 2:01 1:B 4:."},
        FormatCase{"WordContinuedInAreaB", CBL_FORMAT_FIXED80,
                   "       01 CUSTOMER-NA\n      -    ME.\n", "2:01 1:CUSTOMER-NAME 4:."},
        // A continued literal goes on to column 72 and resumes after the quote.
        FormatCase{"LiteralContinuedAtColumn12", CBL_FORMAT_FIXED80,
                   padded("       01 A VALUE 'ABC", 72) + "DE\n      -    'FG'.\n", kContinuedAbc},
        FormatCase{"LiteralContinuedAtColumn16", CBL_FORMAT_FIXED80,
                   "       01 A VALUE 'ABC\n      -        'FG'.\n", kContinuedAbc},
        FormatCase{"Fixed74", CBL_FORMAT_FIXED74,
                   "*01 X.\n" + padded(" 01 A.", 66) + "B.C.D.E\n 01 CUSTOMER-NA\n-    ME.\n",
                   "2:01 1:A 4:. 2:01 1:CUSTOMER-NAME 4:."},
        FormatCase{"FreeCommentsAndDirectives", CBL_FORMAT_FREE,
                   "* 01 X.\n$SET ANS85\n*> 01 Y.\n01 A. *> B\n  >>SOURCE FORMAT FREE\n",
                   "2:01 1:A 4:."},
        FormatCase{"FreeLongLine", CBL_FORMAT_FREE, "01 " + k600 + ".\n",
                   "2:01 1:" + k600 + " 4:."}),
    [](const testing::TestParamInfo<FormatCase>& param_info) {
        // GoogleTest accepts only letters, digits and underscores here, and each name must be
        // unique within the suite.
        return std::string(param_info.param.name);
    });

TEST(SourceFormats, FreeLinesAreReadWhole) {
    const Lexed lexed = lex("01 " + k600 + " PIC X.\n", CBL_FORMAT_FREE);
    // The five are the level, the name, PIC, the picture and the period. Stopping on another count
    // keeps the index below within range.
    ASSERT_EQ(lexed.tokens.size(), 5u);
    EXPECT_EQ(lexed.tokens[1], "1:" + k600);
}

TEST(SourceFormats, SourceFormatDirectiveSwitchesTheRestOfTheFile) {
    // The last line starts in column 1. Under the fixed format all of "01 B." would lie in the
    // sequence area and yield nothing, so its tokens prove that the switch took place.
    const Lexed lexed =
        lex("       01 A.\n       >>SOURCE FORMAT IS FREE\n01 B.\n", CBL_FORMAT_FIXED80);
    EXPECT_EQ(joined(lexed.tokens), "2:01 1:A 4:. 2:01 1:B 4:.");
}

struct BrokenLiteralCase {
    int32_t format;
    const char* text;
    const char* tokens;
    int32_t line;
};

void PrintTo(const BrokenLiteralCase& c, std::ostream* os) {
    *os << c.text;
}

class BrokenLiterals : public testing::TestWithParam<BrokenLiteralCase> {};

// An unclosed literal takes the rest of its line, period included, as in "ABC."; the next line is
// lexed afresh. Unlike a continued literal, it is not filled with blanks to column 72: XY stays
// two characters long.
TEST_P(BrokenLiterals, EndAtTheirLineWithAMessage) {
    const BrokenLiteralCase& c = GetParam();
    const Lexed lexed = lex(c.text, c.format);
    EXPECT_EQ(joined(lexed.tokens), c.tokens);
    ASSERT_EQ(lexed.messages.size(), 1u);
    EXPECT_EQ(MessageLine(lexed.messages[0]),
              "lexed.cbl:" + std::to_string(c.line) + ": unterminated literal");
}

INSTANTIATE_TEST_SUITE_P(
    Literals, BrokenLiterals,
    testing::Values(BrokenLiteralCase{CBL_FORMAT_FREE, "01 A VALUE 'ABC.\n01 B.\n",
                                      "2:01 1:A K:VALUE 3:ABC. 2:01 1:B 4:.", 1},
                    BrokenLiteralCase{CBL_FORMAT_FIXED80,
                                      "       01 A.\n       01 B VALUE \"XY\n       01 C.\n",
                                      "2:01 1:A 4:. 2:01 1:B K:VALUE 3:XY 2:01 1:C 4:.", 2},
                    BrokenLiteralCase{CBL_FORMAT_FREE, "01 A VALUE 'ABC", "2:01 1:A K:VALUE 3:ABC",
                                      1}));

TEST(ContinuationLines, OfALiteralWithoutAQuoteAreReported) {
    const Lexed lexed = lex("       01 A VALUE 'AB\n      -    CD'.\n", CBL_FORMAT_FIXED80);
    ASSERT_FALSE(lexed.messages.empty());
    EXPECT_EQ(MessageLine(lexed.messages[0]),
              "lexed.cbl:2: continuation line of a literal does not begin with a quote");
}

TEST(ReaderOptions, TakeOnlyValidValues) {
    const TestSource source = TestSource::text("");
    ReaderPtr reader(CblCreateReader(source.stream.get()));
    // Refused values leave the defaults in place: fixed 80, tab stops 8 apart and a period as
    // decimal point.
    CblSetReaderOption(reader.get(), CBL_READER_FORMAT, 7);
    CblSetReaderOption(reader.get(), CBL_READER_TAB_WIDTH, 0);
    CblSetReaderOption(reader.get(), CBL_READER_DECIMAL_POINT, ' ');
    EXPECT_EQ(reader->format, CBL_FORMAT_FIXED80);
    EXPECT_EQ(reader->tab_width, 8);
    EXPECT_EQ(reader->decimal_point, '.');
    CblSetReaderOption(reader.get(), CBL_READER_FORMAT, CBL_FORMAT_FREE);
    CblSetReaderOption(reader.get(), CBL_READER_TAB_WIDTH, 4);
    CblSetReaderOption(reader.get(), CBL_READER_DECIMAL_POINT, ',');
    EXPECT_EQ(reader->format, CBL_FORMAT_FREE);
    EXPECT_EQ(reader->tab_width, 4);
    EXPECT_EQ(reader->decimal_point, ',');
    // A null reader is accepted by both calls; CblNextChar then returns 0, the same value as at
    // the end of the input.
    CblSetReaderOption(nullptr, CBL_READER_FORMAT, CBL_FORMAT_FREE);
    EXPECT_EQ(CblNextChar(nullptr), 0);
}

TEST(ReaderOptions, TabWidthMovesTextToTheNextTabStop) {
    // A tab and two blanks put the "*" in the indicator column only when tab
    // stops are 4 apart.
    const std::string text = "\t  * 01 X.\n       01 A.\n";
    // With stops 8 apart the tab leads to column 9 and the "*" lands in column 11, inside the
    // text, so it becomes a token. With stops 4 apart it lands in column 7 and the line is a
    // comment.
    EXPECT_EQ(joined(lex(text, CBL_FORMAT_FIXED80).tokens), "7:* 2:01 1:X 4:. 2:01 1:A 4:.");
    const TestSource source = TestSource::text(text);
    ReaderPtr reader(CblCreateReader(source.stream.get()));
    CblSetReaderOption(reader.get(), CBL_READER_TAB_WIDTH, 4);
    CBLTOKEN token;
    std::string tokens;
    for (CblNextToken(reader.get(), &token); token.cls != CBL_TOKEN_END;
         CblNextToken(reader.get(), &token)) {
        tokens += token.text + " ";
    }
    EXPECT_EQ(tokens, "01 A . ");
}

TEST(PushBack, KeepsAtMost1024Characters) {
    // With an empty source, each character delivered must come from the push-back store. Of the
    // 1100 pushed, 76 are dropped.
    const TestSource source = TestSource::text("");
    ReaderPtr reader(CblCreateReader(source.stream.get()));
    for (int i = 0; i < 1100; ++i) {
        CblPushBack(reader.get(), 'A' + i % 26);
    }
    int delivered = 0;
    while (CblNextChar(reader.get()) != 0) {
        ++delivered;
    }
    EXPECT_EQ(delivered, 1024);
}

TEST(Tokens, TextIsCutAt2048Characters) {
    const Lexed lexed = lex("'" + std::string(3000, 'x') + "' B", CBL_FORMAT_FREE);
    ASSERT_EQ(lexed.tokens.size(), 2u);
    // Two characters are the "3:" prefix. The 952 characters past the limit are consumed with the
    // literal, or the next token would not be B.
    EXPECT_EQ(lexed.tokens[0].size(), 2u + 2048u);
    EXPECT_EQ(lexed.tokens[1], "1:B");
}

}  // namespace
}  // namespace ks::cobol::test
