// The lexer as the embedded-SQL run time uses it: a scan over a text with a
// keyword table searched in order, that run time's texts, and names that
// keep their letter case.
#include <gtest/gtest.h>

#include "tests/lexer/lexer_fixture.h"

namespace {

using ks::test::End;
using ks::test::Msg;
using ks::test::ScopedQueue;
using ks::test::Syntax;
using ks::test::Tok;

// The statement classifier's words (no word has the number 104).
const DBCKEYWORD_S kClassifierWords[] = {
    {"ALL", 100},      {"AS", 101},         {"CLOSE", 102},      {"CONNECT", 103},  {"COMMIT", 105},
    {"DESCRIBE", 106}, {"DESCRIPTOR", 107}, {"DISCONNECT", 108}, {"EXECUTE", 109},  {"FOR", 110},
    {"FROM", 111},     {"IMMEDIATE", 112},  {"INPUT", 113},      {"INSERT", 114},   {"INTO", 115},
    {"OPEN", 116},     {"OUTPUT", 117},     {"PREPARE", 118},    {"ROLLBACK", 119}, {"SELECT", 120},
    {"SET", 121},      {"TO", 122},         {"USING", 123},      {"WORK", 124},     {"", 0},
};

// One scan of the embedded form with its own queue and heap.
class EmbeddedLexer {
  public:
    // Opens the scan in the body, once the queue and heap it is given exist. The length goes along
    // explicitly, so the end of the text does not depend on a terminator. Keep-case is set before
    // the first token is read and so holds from the first name on.
    explicit EmbeddedLexer(const std::string& text, bool keep_case = true,
                           const char* reserved = nullptr,
                           const DBCKEYWORD_S* keywords = kClassifierWords)
        : heap_(ks_hpcreate(2048)), buffer_(255, '#') {
        scan_ = DBCScanSqlS(queue_, heap_, keywords, reserved, text.data(),
                            static_cast<DBCLEN>(text.size()));
        if (keep_case) {
            DBCSetScanAttrS(scan_, DBC_SCAN_ATTR_KEEP_CASE, 1);
        }
        // The record points into buffer_, so that string must not be resized while the scan is in
        // use. With a size of 255 and one byte for the terminator, a token holds at most 254
        // characters; the overlong name below relies on that.
        token_ = {-1, 0, 0, 0, 255, buffer_.data()};
    }
    // The scan was opened on the heap, so it is closed before the heap is destroyed. The queue is
    // a member and is destroyed only after this body, so it can still serve the close call.
    ~EmbeddedLexer() {
        DBCScanCloseS(queue_, scan_);
        ks_hpdestroy(heap_);
    }

    // Drops the return code; a failed token shows up in Messages() instead. The text is built from
    // pointer and length, not from the terminator, so it is as long as the lexer says the token
    // is.
    Tok Next() {
        DBCGetSqlTokenS(queue_, scan_, &token_);
        return {token_.type, std::string(token_.string, token_.cstring)};
    }
    // The end token is part of the result, so even an empty text gives one element. An illegal
    // character is delivered with the end type too, as the case "@host" shows, so the list would
    // stop there with text still unread.
    std::vector<Tok> All() {
        std::vector<Tok> tokens;
        do {
            tokens.push_back(Next());
        } while (tokens.back().type != DBC_TOKEN_END);
        return tokens;
    }
    std::vector<Msg> Messages() { return ks::test::Messages(queue_); }
    DBCHANDLE queue() const { return queue_; }
    DBCHANDLE scan() const { return scan_; }
    // Handed out by reference so that a test can read the fields of the latest token, or pass the
    // record on to the consume functions. The next call to Next() overwrites it.
    DBCTOKEN_S& token() { return token_; }

  private:
    ScopedQueue queue_;
    KSHEAP heap_;
    std::string buffer_;
    DBCHANDLE scan_ = nullptr;
    DBCTOKEN_S token_{};
};

// The table is in upper case, yet "prepare" and "from" are found as 118 and 111. With keep-case
// on, the keywords too are delivered as written, and only their type tells them from names.
TEST(EmbeddedLexer, KeepsTheCaseOfNamesAndFindsKeywordsInAnyCase) {
    EmbeddedLexer lexer("prepare StmtOne from 'select * from Orders where id = ?'");
    EXPECT_EQ(lexer.All(),
              (std::vector<Tok>{{118, "prepare"},
                                {DBC_TOKEN_IDENTIFIER, "StmtOne"},
                                {111, "from"},
                                {DBC_TOKEN_CHARACTER_LITERAL, "select * from Orders where id = ?"},
                                End}));
    // All() leaves the end token in the record. In this form its buffer holds a description with a
    // trailing space, so it is checked apart from the token list.
    EXPECT_STREQ(lexer.token().string, "<End of statement> ");
    EXPECT_EQ(lexer.Messages(), std::vector<Msg>{});
}

// The counterpart with the attribute left off: names and keywords alike come back in upper case,
// so "Open" becomes OPEN with 116 and cur_Orders becomes CUR_ORDERS.
TEST(EmbeddedLexer, FoldsNamesWithoutTheKeepCaseAttribute) {
    EmbeddedLexer lexer("Open cur_Orders using ?, ?", false);
    EXPECT_EQ(lexer.All(), (std::vector<Tok>{{116, "OPEN"},
                                             {DBC_TOKEN_IDENTIFIER, "CUR_ORDERS"},
                                             {123, "USING"},
                                             {DBC_TOKEN_QUESTION, "?"},
                                             {DBC_TOKEN_COMMA, ","},
                                             {DBC_TOKEN_QUESTION, "?"},
                                             End}));
}

// Inside a delimited name two double quotes stand for one, so the SQL name "Stmt ""A""" is read as
// Stmt "A" without its outer quotes. The name d follows DESCRIPTOR directly and therefore carries
// the delimited flag alone.
TEST(EmbeddedLexer, FlagsWhiteSpaceAndDelimitedNames) {
    EmbeddedLexer lexer("EXECUTE \"Stmt \"\"A\"\"\" USING DESCRIPTOR\"d\"");
    struct Expected {
        Tok tok;
        KSBYTE_T flags;
    };
    const Expected expected[] = {
        {{109, "EXECUTE"}, 0},
        {{DBC_TOKEN_DELIMITED_IDENTIFIER, "Stmt \"A\""},
         DBC_TOKEN_FLAG_SPACE_BEFORE | DBC_TOKEN_FLAG_DELIMITED},
        {{123, "USING"}, DBC_TOKEN_FLAG_SPACE_BEFORE},
        {{107, "DESCRIPTOR"}, DBC_TOKEN_FLAG_SPACE_BEFORE},
        {{DBC_TOKEN_DELIMITED_IDENTIFIER, "d"}, DBC_TOKEN_FLAG_DELIMITED},
        {End, 0},
    };
    // Tokens are pulled one at a time because the flags live in the shared record and are gone
    // after the next call.
    for (const Expected& e : expected) {
        EXPECT_EQ(lexer.Next(), e.tok);
        EXPECT_EQ(lexer.token().flags, e.flags) << e.tok.text;
    }
}

// DATE before a quoted text stays a plain name followed by a character literal, where the engine's
// scan makes one date literal of the two. TRUE and K are plain names here as well, and none of
// this registers a message.
TEST(EmbeddedLexer, KnowsNoneOfTheEngineOnlyWords) {
    EmbeddedLexer lexer("SELECT TRUE, K, DATE '2024-01-01', 1.5E3 INTO ? FROM dual");
    EXPECT_EQ(lexer.All(), (std::vector<Tok>{{120, "SELECT"},
                                             {DBC_TOKEN_IDENTIFIER, "TRUE"},
                                             {DBC_TOKEN_COMMA, ","},
                                             {DBC_TOKEN_IDENTIFIER, "K"},
                                             {DBC_TOKEN_COMMA, ","},
                                             {DBC_TOKEN_IDENTIFIER, "DATE"},
                                             {DBC_TOKEN_CHARACTER_LITERAL, "2024-01-01"},
                                             {DBC_TOKEN_COMMA, ","},
                                             {DBC_TOKEN_APPROXIMATE_NUMERIC, "1.5E3"},
                                             {115, "INTO"},
                                             {DBC_TOKEN_QUESTION, "?"},
                                             {111, "FROM"},
                                             {DBC_TOKEN_IDENTIFIER, "dual"},
                                             End}));
    EXPECT_EQ(lexer.Messages(), std::vector<Msg>{});
}

// The messages are those present after the first token alone, so whatever follows it in the text
// does not count.
struct EmbeddedErrorCase {
    std::string sql;
    Tok token;
    std::vector<Msg> messages;
};

// The token is checked together with its message because an error still delivers what was read:
// X'0Z' loses only the Z, and 10K gives the integer 10. Some messages end with the token text and
// others with a bare space, so the trailing blanks in the expected texts matter.
TEST(EmbeddedLexer, SpeaksTheRunTimesOwnTexts) {
    const std::string long_name(300, 'n');
    const EmbeddedErrorCase cases[] = {
        {"'unfinished",
         {DBC_TOKEN_CHARACTER_LITERAL, "unfinished"},
         {Syntax("Delimiting quote missing for a literal or a user defined name ")}},
        {"\"Cursor",
         {DBC_TOKEN_DELIMITED_IDENTIFIER, "Cursor"},
         {Syntax("Delimiting quote missing for a literal or a user defined name ")}},
        {"@host",
         {DBC_TOKEN_END, "@"},
         {Syntax("This SQL statement contains a illegal character @")}},
        {"10K",
         {DBC_TOKEN_UNSIGNED_INTEGER, "10"},
         {Syntax("A literal contains a non numeric character 10")}},
        {"2E",
         {DBC_TOKEN_APPROXIMATE_NUMERIC, "2E"},
         {Syntax("A literal contains a non numeric character ")}},
        {"X'0Z'",
         {DBC_TOKEN_HEX_LITERAL, "0"},
         {Syntax("A binary literal contains a non hex character ")}},
        {"_tmp",
         {DBC_TOKEN_IDENTIFIER, "_tmp"},
         {Syntax("A user defined name may not start with underscore ")}},
        {long_name,
         {DBC_TOKEN_IDENTIFIER, long_name.substr(0, 254)},
         {{"HY000", 1, DBC_ERROR,
           "A literal/user defined name/Keyword of the SQL statement is too long " +
               long_name.substr(0, 254)}}},
    };
    for (const EmbeddedErrorCase& c : cases) {
        SCOPED_TRACE(c.sql);
        // A lexer for each case starts with an empty queue, so no message of an earlier case can
        // be mistaken for its own. Keep-case is on by default, which is why the long name is
        // expected in small letters.
        EmbeddedLexer lexer(c.sql);
        EXPECT_EQ(lexer.Next(), c.token);
        EXPECT_EQ(lexer.Messages(), c.messages);
    }
}

TEST(EmbeddedLexer, SearchesItsTableInOrderAndReportsReservedWordsOnlyWhenGivenAList) {
    // "Work" fits both of the first two entries and must get 124 from the first. The empty name
    // ends the table, so LATE behind it is never reached and "late" stays a name.
    const DBCKEYWORD_S table[] = {{"work", 124}, {"WORK", 200}, {"", 0}, {"LATE", 300}};
    {
        // The list holds the word in both spellings, yet one message is expected. COMMIT is also
        // just a name with this table, but it is not in the list and is not reported.
        EmbeddedLexer lexer("COMMIT Work late", true, "late,LATE", table);
        EXPECT_EQ(lexer.All(), (std::vector<Tok>{{DBC_TOKEN_IDENTIFIER, "COMMIT"},
                                                 {124, "Work"},
                                                 {DBC_TOKEN_IDENTIFIER, "late"},
                                                 End}));
        EXPECT_EQ(lexer.Messages(),
                  (std::vector<Msg>{{"01000", 0, DBC_SUCCESS_WITH_INFO,
                                     "An identifier is a reserved word in the DBC module late"}}));
    }
    // Same table and word, but a null list: the check for reserved words is then off, and the name
    // passes without a message.
    EmbeddedLexer without_list("late", true, nullptr, table);
    without_list.All();
    EXPECT_EQ(without_list.Messages(), std::vector<Msg>{});
}

TEST(EmbeddedLexer, TakesTheGivenLengthOfAPrivateCopyOfTheText) {
    ScopedQueue queue;
    KSHEAP heap = ks_hpcreate(2048);
    char text[] = "CLOSE c1; garbage";
    // The length 8 covers exactly "CLOSE c1", that is 5 + 1 + 2 characters, so the semicolon and
    // the rest must not be seen.
    DBCHANDLE scan = DBCScanSqlS(queue, heap, kClassifierWords, nullptr, text, 8);
    // Overwrites the caller's array after the scan was opened. If the scan still read from it,
    // CLOSE and C1 could not come out below. The last element is left alone so that the array
    // stays terminated.
    std::fill(std::begin(text), std::end(text) - 1, '!');
    char buffer[32];
    DBCTOKEN_S token{-1, 0, 0, 0, 32, buffer};
    std::vector<Tok> tokens;
    do {
        DBCGetSqlTokenS(queue, scan, &token);
        tokens.push_back({token.type, std::string(buffer, token.cstring)});
    } while (token.type != DBC_TOKEN_END);
    EXPECT_EQ(tokens, (std::vector<Tok>{{102, "CLOSE"}, {DBC_TOKEN_IDENTIFIER, "C1"}, End}));
    DBCScanCloseS(queue, scan);

    // DBC_NTS in place of a length makes the scan find the end by the terminator. Queue, heap and
    // token record are reused from the first scan, so the heap is destroyed only after both scans
    // are closed.
    DBCHANDLE terminated = DBCScanSqlS(queue, heap, kClassifierWords, nullptr, "ROLLBACK", DBC_NTS);
    DBCGetSqlTokenS(queue, terminated, &token);
    EXPECT_EQ(token.type, 119);
    DBCScanCloseS(queue, terminated);
    EXPECT_EQ(ks::test::Messages(queue), std::vector<Msg>{});
    ks_hpdestroy(heap);
}

// The buffer starts full of '#', so an empty result means that a terminator was really written at
// its front. The capacity counts the terminator: the default of 25 leaves 24 characters.
std::string EmbeddedDescription(int type, DBCLEN capacity = 25) {
    ScopedQueue queue;
    std::string buffer(static_cast<size_t>(capacity), '#');
    DBCGetSqlKeywordS(queue, kClassifierWords, type, buffer.data(), capacity);
    return buffer.c_str();
}

TEST(EmbeddedLexer, DescribesTokenKindsInTheRunTimesWords) {
    const std::pair<int, const char*> cases[] = {
        {DBC_TOKEN_END, "<End of statement> "},
        {DBC_TOKEN_CHARACTER_LITERAL, "<literal> "},
        {DBC_TOKEN_IDENTIFIER, "<user defined name> "},
        {DBC_TOKEN_DELIMITED_IDENTIFIER, "<user defined name> "},
        {DBC_TOKEN_HEX_LITERAL, "<binary literal> "},
        {DBC_TOKEN_UNSIGNED_INTEGER, "<unsigned integer> "},
        {DBC_TOKEN_EXACT_NUMERIC, "<exact numeric literal> "},
        {DBC_TOKEN_APPROXIMATE_NUMERIC, "<approximate numeric literal> "},
        {DBC_TOKEN_QUESTION, "'?'"},
        {DBC_TOKEN_COMMA, "','"},
        {103, "CONNECT"},
        {104, ""},
        {DBC_TOKEN_BOOLEAN_LITERAL, ""},
        {DBC_TOKEN_SPACE, ""},
    };
    // 64 bytes leave room for the longest text, so these cases compare whole descriptions. Type
    // 104 gives an empty text because the table has no such entry, which the last test of this
    // file builds on.
    for (const auto& [type, text] : cases) {
        SCOPED_TRACE(type);
        EXPECT_EQ(EmbeddedDescription(type, 64), text);
    }
    // The classifier takes at most 24 characters.
    EXPECT_EQ(EmbeddedDescription(DBC_TOKEN_APPROXIMATE_NUMERIC), "<approximate numeric lit");
}

// Two tokens are read, so autocommit is the current one. Type 104 has no word, which leaves the
// message starting with a blank. Both messages name autocommit, so a failed consume does not move
// on to the next token.
TEST(EmbeddedLexer, ExpectingAMissingKeywordShowsNoName) {
    EmbeddedLexer lexer("SET autocommit ON");
    lexer.Next();
    lexer.Next();
    EXPECT_EQ(DBCConsumeTokenS(lexer.queue(), lexer.scan(), &lexer.token(), 104), DBC_ERROR);
    EXPECT_EQ(lexer.Messages(), std::vector<Msg>{Syntax(" expected before autocommit")});
    EXPECT_EQ(DBCConsumeTokenS(lexer.queue(), lexer.scan(), &lexer.token(), DBC_TOKEN_QUESTION),
              DBC_ERROR);
    EXPECT_EQ(lexer.Messages(), std::vector<Msg>{Syntax("'?' expected before autocommit")});
}

}  // namespace
