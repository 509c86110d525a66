// Scans: attributes, positions and source text, the character and COBOL
// modes, and scans over files.
#include <gtest/gtest.h>

#include <fstream>

#include "lib/base/platform/files/tempfile.h"
#include "lib/dbc/messages/messages.h"
#include "lib/remote/filestream.h"
#include "tests/lexer/lexer_fixture.h"

namespace {

using ks::test::End;
using ks::test::Lexer;
using ks::test::Msg;
using ks::test::Tok;

// Exercises what a client can do with a scan besides reading plain tokens: set attributes, ask for
// positions, copy source text, read single characters or COBOL data names, and scan a file or a
// stream it has moved itself. The tests build a Lexer where they need a scan; it owns the queue,
// heap, string stream and scan, and draining its queue at the end of a test also catches messages
// nobody expected. Attributes belong to one scan and are set here before its first token is read.
// The file test opens its own heap, stream and scan and compares them token by token with a Lexer
// over the same text.
TEST(ScanAttributes, BracketsOpenANameOnlyWithTheValueOne) {
    const char* sql = "SELECT [Order Lines].[Qty]], ok] FROM [dbo].[Order Lines]";
    Lexer on(sql);
    DBCSetScanAttrS(on.scan(), DBC_SCAN_ATTR_BRACKETS, 1);
    // Inside brackets a doubled closing bracket stands for one, as a doubled quote does in a
    // string, so [Qty]], ok] is a single name that contains a bracket, a comma and a blank. Such
    // names also keep their case.
    EXPECT_EQ(on.All(), (std::vector<Tok>{{DBC_KW_SELECT, "SELECT"},
                                          {DBC_TOKEN_DELIMITED_IDENTIFIER, "Order Lines"},
                                          {DBC_TOKEN_PERIOD, "."},
                                          {DBC_TOKEN_DELIMITED_IDENTIFIER, "Qty], ok"},
                                          {DBC_KW_FROM, "FROM"},
                                          {DBC_TOKEN_DELIMITED_IDENTIFIER, "dbo"},
                                          {DBC_TOKEN_PERIOD, "."},
                                          {DBC_TOKEN_DELIMITED_IDENTIFIER, "Order Lines"},
                                          End}));
    EXPECT_EQ(on.Messages(), std::vector<Msg>{});

    // The value is not a simple on or off flag: 2 leaves the bracket as punctuation just as 0
    // does.
    for (int value : {0, 2}) {
        Lexer off("[Qty]");
        DBCSetScanAttrS(off.scan(), DBC_SCAN_ATTR_BRACKETS, value);
        EXPECT_EQ(off.Next(), (Tok{DBC_TOKEN_LEFT_BRACKET, "["}));
    }

    // Without the closing bracket the name runs to the end of the text and is still delivered,
    // together with a message.
    Lexer open("[Order Lines");
    DBCSetScanAttrS(open.scan(), DBC_SCAN_ATTR_BRACKETS, 1);
    EXPECT_EQ(open.Next(), (Tok{DBC_TOKEN_DELIMITED_IDENTIFIER, "Order Lines"}));
    EXPECT_EQ(open.Messages(),
              (std::vector<Msg>{{"42000", 0, DBC_ERROR, "Missing ']' identifier delimiter "}}));
}

TEST(ScanAttributes, LineEndsStayUnlessTheProgramIsTheWordProcessor) {
    // This test program is not called WINWORD, so attribute 1 is inert.
    Lexer lexer("SEL\r\nECT a\nFROM t");
    DBCSetScanAttrS(lexer.scan(), DBC_SCAN_ATTR_IGNORE_CRLF, 1);
    // If the line end were dropped, SEL and ECT would close up into the keyword SELECT, so getting
    // two identifiers shows that it still separates words.
    EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_IDENTIFIER, "SEL"}));
    EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_IDENTIFIER, "ECT"}));
}

TEST(ScanAttributes, TheEngineIgnoresKeepCaseAndUnknownAttributes) {
    Lexer lexer("select Name");
    // None of these attributes may change the reading: select still becomes the keyword, and Name
    // comes out as NAME although keeping the case was asked for.
    for (int attribute : {DBC_SCAN_ATTR_KEEP_CASE, 3, 4, 6, -1}) {
        DBCSetScanAttrS(lexer.scan(), attribute, 1);
    }
    // There is no result to check for a null scan; the call only has to return and leave the other
    // scan as it was.
    DBCSetScanAttrS(nullptr, DBC_SCAN_ATTR_BRACKETS, 1);
    EXPECT_EQ(lexer.All(),
              (std::vector<Tok>{{DBC_KW_SELECT, "SELECT"}, {DBC_TOKEN_IDENTIFIER, "NAME"}, End}));
}

TEST(ScanPositions, WithoutAScanThePositionIsZero) {
    EXPECT_EQ(DBCGetScanPosS(nullptr), 0);
    // Setting a position without a scan has to be accepted quietly; the test passes if the call
    // returns.
    DBCSetScanPosS(nullptr, 5);
}

// Copies a stretch of the scan's source text and returns it as a string; a call that does not
// succeed fails the running test. The buffer is filled with '#' and is one byte larger than the
// capacity passed on, and the result is read up to its terminator, so a terminator that was not
// written within the capacity would show up as '#' characters in the returned text.
std::string SourceText(Lexer& lexer, DBCLEN start, DBCLEN length, DBCLEN capacity) {
    std::string buffer(static_cast<size_t>(capacity) + 1, '#');
    EXPECT_EQ(
        DBCGetScanSourceTextS(lexer.queue(), lexer.scan(), start, length, buffer.data(), capacity),
        DBC_SUCCESS);
    return buffer.c_str();
}

TEST(ScanSourceText, CopiesTextAcrossLinesAndKeepsThePosition) {
    Lexer lexer("SELECT name,\n       city\nFROM customers\nWHERE id = 7");
    // Two reads leave the scan right behind name. A copy that moved the position would then change
    // the next token, which has to be the comma.
    lexer.Next();
    lexer.Next();
    struct Case {
        DBCLEN start, length, capacity;
        const char* text;
    };
    // Start and length count characters from the beginning of the text, while the capacity
    // includes the terminator. FROM starts at 25, because the first line takes 13 characters and
    // the second 12; its four characters fit a capacity of 5, but a capacity of 4 gives only FRO.
    // A length that reaches past the end is cut there, and a start behind the end, such as 70 in a
    // text of 52 characters, gives an empty string and still succeeds.
    const Case cases[] = {
        {7, 4, 64, "name"},
        {7, 18, 64, "name,\n       city\n"},
        {0, 200, 64, "SELECT name,\n       city\nFROM customers\nWHERE id = 7"},
        {0, 200, 10, "SELECT na"},
        {25, 4, 5, "FROM"},
        {25, 4, 4, "FRO"},
        {25, 0, 64, ""},
        {25, 4, 1, ""},
        {70, 4, 64, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "/" << c.length << "/" << c.capacity);
        EXPECT_EQ(SourceText(lexer, c.start, c.length, c.capacity), c.text);
    }
    // Reading goes on where it stood.
    EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_COMMA, ","}));
    EXPECT_EQ(lexer.Messages(), std::vector<Msg>{});
}

// How a script is cut into statements: at every ";" token, so that a ";" in
// a literal or a comment does not cut.
TEST(ScanSourceText, CutsAScriptAtItsSemicolonTokens) {
    // Of the five semicolons only two are tokens. Those in the literal, the line comment and the
    // block comment must not cut, so three statements are expected.
    const std::string script =
        "INSERT INTO notes VALUES (1, 'a;b');\n"
        "-- second; statement\n"
        "UPDATE notes SET txt = 'x' /* ; */ WHERE id = 1 ;\n"
        "DELETE FROM notes";
    Lexer lexer(script);
    std::vector<std::string> statements;
    DBCLEN start = 0;
    // The loop has no condition of its own because the end token must still pass through the body:
    // the last statement has no semicolon, and the end token is what closes it.
    for (Tok tok = lexer.Next();; tok = lexer.Next()) {
        const DBCLEN end =
            tok.type == DBC_TOKEN_END ? lexer.token().pos : DBCGetScanPosS(lexer.scan());
        if (tok.type == DBC_TOKEN_SEMICOLON || tok.type == DBC_TOKEN_END) {
            statements.push_back(SourceText(lexer, start, end - start, 256));
            // A semicolon is one character wide, so the next statement starts one past it. The
            // line end and any comment behind the semicolon therefore belong to the head of the
            // next statement.
            start = lexer.token().pos + 1;
        }
        if (tok.type == DBC_TOKEN_END) {
            break;
        }
    }
    EXPECT_EQ(statements,
              (std::vector<std::string>{
                  "INSERT INTO notes VALUES (1, 'a;b')",
                  "\n-- second; statement\nUPDATE notes SET txt = 'x' /* ; */ WHERE id = 1",
                  "\nDELETE FROM notes"}));
}

TEST(ScanSourceText, RefusesNegativeLengthsAndAMissingScan) {
    Lexer lexer("SELECT");
    char buffer[8] = "keep";
    // Each of the four refused calls queues this same record with an empty text. The queue is
    // valid in each of them, even where the scan is null, so the message has a place to go.
    const Msg invalid{"HY009", 0, DBC_ERROR, ""};
    EXPECT_EQ(DBCGetScanSourceTextS(lexer.queue(), lexer.scan(), 0, -1, buffer, 8), DBC_ERROR);
    EXPECT_EQ(DBCGetScanSourceTextS(lexer.queue(), lexer.scan(), 0, 3, buffer, -1), DBC_ERROR);
    EXPECT_EQ(DBCGetScanSourceTextS(lexer.queue(), nullptr, 0, 3, buffer, 8), DBC_ERROR);
    EXPECT_EQ(DBCGetScanSourceTextS(lexer.queue(), lexer.scan(), 0, 3, nullptr, 8), DBC_ERROR);
    // A refused call may not write to the buffer at all, not even a terminator.
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(lexer.Messages(), std::vector<Msg>(4, invalid));
}

TEST(CharacterMode, DeliversEveryCharacterWithItsType) {
    Lexer lexer("a 'b\"[_\t%~");
    // Nothing is skipped or combined in this mode: quotes come singly, and white space is
    // delivered. Only the blank has the space type, while the tab counts as an other character.
    const std::vector<Tok> expected = {
        {DBC_TOKEN_OTHER_CHARACTER, "a"},
        {DBC_TOKEN_SPACE, " "},
        {DBC_TOKEN_QUOTE, "'"},
        {DBC_TOKEN_OTHER_CHARACTER, "b"},
        {DBC_TOKEN_DOUBLE_QUOTE, "\""},
        {DBC_TOKEN_LEFT_BRACKET, "["},
        {DBC_TOKEN_UNDERSCORE, "_"},
        {DBC_TOKEN_OTHER_CHARACTER, "\t"},
        {DBC_TOKEN_PERCENT, "%"},
        {DBC_TOKEN_OTHER_CHARACTER, "~"},
        {DBC_TOKEN_END, ""},
        {DBC_TOKEN_END, ""},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lexer.NextCharacter(), expected[i]);
        // The position is the index of the character, counted from zero. The text has ten
        // characters, so the end token stands at 10 and stays there when it is read a second time,
        // which is why the index is capped.
        EXPECT_EQ(lexer.token().pos, static_cast<DBCLEN>(std::min<size_t>(i, 10)));
    }
    // The end token has a length of zero but leaves a display text in the buffer. Current() cuts
    // the text at the length and so returns an empty string; only a look at the buffer itself
    // shows these words.
    EXPECT_STREQ(lexer.token().string, "<end of statement>");
    EXPECT_EQ(lexer.Messages(), std::vector<Msg>{});
}

TEST(CharacterMode, MixesWithTokenReading) {
    Lexer lexer("FILETYPE=MF;x");
    EXPECT_EQ(lexer.Next(), (Tok{DBC_KW_FILETYPE, "FILETYPE"}));
    EXPECT_EQ(lexer.NextCharacter(), (Tok{DBC_TOKEN_EQUAL, "="}));
    // Both ways of reading share one position. Taking M as a character leaves only F for the next
    // token, where a token read at this point would have started at M.
    EXPECT_EQ(lexer.NextCharacter(), (Tok{DBC_TOKEN_OTHER_CHARACTER, "M"}));
    EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_IDENTIFIER, "F"}));
    EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_SEMICOLON, ";"}));
}

TEST(CobolMode, ReadsDataNamesAndLeavesTheRestToTheOrdinaryRules) {
    // In this mode words such as SELECT and FROM are data names, not keywords, and names keep
    // their case and inner hyphens. A name may start with digits, as 05-ID does, but digits alone
    // stay an integer, and a hyphen standing by itself stays a minus.
    Lexer lexer("SELECT cust-name INTO :WS-CUST-NAME, :ws_amt-2 FROM t WHERE id = :05-ID + 12 - 3");
    EXPECT_EQ(lexer.All(DBC_HOST_LANGUAGE_COBOL),
              (std::vector<Tok>{{DBC_TOKEN_COBOL_DATA_NAME, "SELECT"},
                                {DBC_TOKEN_COBOL_DATA_NAME, "cust-name"},
                                {DBC_TOKEN_COBOL_DATA_NAME, "INTO"},
                                {DBC_TOKEN_COLON, ":"},
                                {DBC_TOKEN_COBOL_DATA_NAME, "WS-CUST-NAME"},
                                {DBC_TOKEN_COMMA, ","},
                                {DBC_TOKEN_COLON, ":"},
                                {DBC_TOKEN_COBOL_DATA_NAME, "ws_amt-2"},
                                {DBC_TOKEN_COBOL_DATA_NAME, "FROM"},
                                {DBC_TOKEN_COBOL_DATA_NAME, "t"},
                                {DBC_TOKEN_COBOL_DATA_NAME, "WHERE"},
                                {DBC_TOKEN_COBOL_DATA_NAME, "id"},
                                {DBC_TOKEN_EQUAL, "="},
                                {DBC_TOKEN_COLON, ":"},
                                {DBC_TOKEN_COBOL_DATA_NAME, "05-ID"},
                                {DBC_TOKEN_PLUS, "+"},
                                {DBC_TOKEN_UNSIGNED_INTEGER, "12"},
                                {DBC_TOKEN_MINUS, "-"},
                                {DBC_TOKEN_UNSIGNED_INTEGER, "3"},
                                End}));
    EXPECT_EQ(lexer.Messages(), std::vector<Msg>{});
}

TEST(CobolMode, KeepsAtMost199CharactersAndNeverMoreThanTheTokenHolds) {
    const std::string name = "WS-" + std::string(250, 'X');
    {
        // The name has 253 characters and the token has room for it up to 255, so the cut at 199
        // comes from the limit on names. It is made without a message, and the rest of the name is
        // skipped, so the next token is y.
        Lexer lexer(name + " y", Lexer::Environment(), 256);
        EXPECT_EQ(lexer.Next(DBC_HOST_LANGUAGE_COBOL),
                  (Tok{DBC_TOKEN_COBOL_DATA_NAME, name.substr(0, 199)}));
        EXPECT_EQ(lexer.Next(DBC_HOST_LANGUAGE_COBOL), (Tok{DBC_TOKEN_COBOL_DATA_NAME, "y"}));
        EXPECT_EQ(lexer.Messages(), std::vector<Msg>{});
    }
    // Here the token's capacity of 32 is the tighter limit: 31 characters and the terminator.
    // Unlike the cut at 199, this one queues a message that repeats the text that was kept.
    Lexer small(name, Lexer::Environment(), 32);
    EXPECT_EQ(small.Next(DBC_HOST_LANGUAGE_COBOL),
              (Tok{DBC_TOKEN_COBOL_DATA_NAME, name.substr(0, 31)}));
    EXPECT_EQ(small.Messages(),
              (std::vector<Msg>{{"HY000", 1, DBC_ERROR,
                                 std::string(DBCMSG_TRUNCATED_TOKEN_S) + name.substr(0, 31)}}));
}

TEST(FileScan, ReadsAScriptFileWithTheSamePositionsAsAString) {
    const std::string script =
        "-- nightly clean-up\n"
        "DELETE FROM audit_log WHERE logged < DATE '2023-01-01';\n"
        "UPDATE stock SET qty = 0 WHERE qty < 0;\n";
    ks::os::ScopedTempDirectory dir;
    const std::string path = dir.File("cleanup.sql");
    // The file is written and read in binary mode so that line ends are not translated on any
    // platform; otherwise its offsets could differ from those in the string.
    std::ofstream(path, std::ios::binary) << script;

    KSHEAP heap = ks_hpcreate(4096);
    KSHANDLE stream = ks_stfile_s(heap, path.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    ks::test::ScopedQueue queue;
    DBCHANDLE scan = DBCScanSqlS(queue, Lexer::Environment(), heap, stream);
    char text[256];
    DBCTOKEN_S token{-1, 0, 0, 0, 256, text};

    Lexer expected(script);
    // One token is read from each scan per round, so the first difference shows at the token where
    // it arises. The condition comes last so that the end token is compared as well.
    do {
        ASSERT_EQ(DBCGetSqlTokenS(queue, scan, &token), DBC_SUCCESS);
        const Tok from_string = expected.Next();
        EXPECT_EQ((Tok{token.type, std::string(text, token.cstring)}), from_string);
        EXPECT_EQ(token.pos, expected.token().pos);
        EXPECT_EQ(DBCGetScanPosS(scan), DBCGetScanPosS(expected.scan()));
        // The string's stream stands where the file's does: the next
        // reader, or the caller, goes on from there.
        EXPECT_EQ(ks_sttell_s(expected.stream()), ks_sttell_s(stream));
    } while (token.type != DBC_TOKEN_END);

    // The scan is closed before the stream it reads from, and the heap that both were created with
    // goes last.
    DBCScanCloseS(queue, scan);
    ks_stclose_s(stream);
    ks_hpdestroy(heap);
}

// The caller may move the stream between tokens, or push a character back
// onto it: the next token is read from where the stream then stands.
TEST(StringScan, ReadsOnFromWhereTheCallerLeftTheStream) {
    struct Case {
        const char* name;
        void (*move)(KSHANDLE stream);
        std::vector<Tok> rest;
    };
    // After AB the stream stands at 2. Seeking to 7 lands on the F of EF, so CD and the E are
    // never read. The pushed-back X is followed by the blank at 2, which makes it an identifier of
    // its own.
    const Case cases[] = {
        {"untouched",
         [](KSHANDLE) {},
         {{DBC_TOKEN_IDENTIFIER, "CD"}, {DBC_TOKEN_IDENTIFIER, "EF"}, End}},
        {"seek back",
         [](KSHANDLE s) { ks_stseek_s(s, 0, 0); },
         {{DBC_TOKEN_IDENTIFIER, "AB"},
          {DBC_TOKEN_IDENTIFIER, "CD"},
          {DBC_TOKEN_IDENTIFIER, "EF"},
          End}},
        {"seek ahead",
         [](KSHANDLE s) { ks_stseek_s(s, 7, 0); },
         {{DBC_TOKEN_IDENTIFIER, "F"}, End}},
        {"pushed back",
         [](KSHANDLE s) { ks_stungetc_s(s, 'X'); },
         {{DBC_TOKEN_IDENTIFIER, "X"},
          {DBC_TOKEN_IDENTIFIER, "CD"},
          {DBC_TOKEN_IDENTIFIER, "EF"},
          End}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lexer lexer("AB CD EF");
        EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_IDENTIFIER, "AB"}));
        // Reading AB must leave the blank behind it unread. The moves below count on this: a
        // character pushed back now has to come before that blank.
        EXPECT_EQ(ks_sttell_s(lexer.stream()), 2);
        c.move(lexer.stream());
        EXPECT_EQ(lexer.All(), c.rest);
        EXPECT_EQ(lexer.Messages(), std::vector<Msg>{});
    }
}

}  // namespace
