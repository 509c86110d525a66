// The engine's keyword table, keyword environments and the descriptions of
// token types.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <thread>

#include "tests/lexer/lexer_fixture.h"

namespace {

using ks::dbc::kSqlKeywords;
using ks::test::Lexer;
using ks::test::Msg;
using ks::test::ScopedEnvironment;
using ks::test::ScopedQueue;
using ks::test::Tok;

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF. The argument is taken by value, so the caller's text is unchanged.
std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Demands plain success, so it suits only descriptions that fit the capacity, terminator included.
// The buffer starts full of '#', which means an empty result comes from a terminator that was
// written. The scan may be null, as one test below uses it.
std::string Description(DBCHANDLE scan, int type, DBCLEN capacity = 64) {
    ScopedQueue queue;
    std::string buffer(static_cast<size_t>(capacity), '#');
    EXPECT_EQ(DBCGetSqlKeywordS(queue, scan, type, buffer.data(), capacity), DBC_SUCCESS);
    return buffer.c_str();
}

// The map is ordered, so its first and last keys are the lowest and highest type. 150 different
// types between 100 and 249 leave no gap, since 249 - 100 + 1 is 150. The one word more than that
// comes from type 125, which has two spellings.
TEST(KeywordTable, HoldsOneHundredFiftyOneWordsForTheTypesFrom100To249) {
    std::map<int, std::vector<std::string>> words_of_type;
    int count = 0;
    // This table ends at a null name, unlike the embedded tables, which end at an empty one.
    for (const DBCKEYWORD_S* entry = kSqlKeywords; entry->name != nullptr; ++entry, ++count) {
        words_of_type[entry->tokentype].push_back(entry->name);
    }
    EXPECT_EQ(count, 151);
    // Asserted ahead of the lookups below, because operator[] adds an empty entry for a type that
    // is missing and would change the size.
    ASSERT_EQ(words_of_type.size(), 150u);
    EXPECT_EQ(words_of_type.begin()->first, 100);
    EXPECT_EQ(words_of_type.rbegin()->first, 249);
    EXPECT_EQ(words_of_type[125], (std::vector<std::string>{"CHAR_LENGTH", "CHARACTER_LENGTH"}));
    EXPECT_EQ(words_of_type[DBC_KW_SELECT], std::vector<std::string>{"SELECT"});
    EXPECT_EQ(words_of_type[106], std::vector<std::string>{"ASCII"});
    EXPECT_EQ(words_of_type[107], std::vector<std::string>{"ASC"});
    EXPECT_EQ(words_of_type[117], std::vector<std::string>{"BIT_OR"});
    EXPECT_EQ(words_of_type[118], std::vector<std::string>{"BIT_NOT"});
}

// Builds three texts from the table itself, so a new word is covered without a change here. The
// expected list is the same for all three, as the engine's scan folds to upper case, and each text
// also uses a different separator: blank, newline or tab.
TEST(KeywordTable, EveryWordIsFoundInAnyLetterCase) {
    std::string upper, lower, mixed;
    std::vector<Tok> expected;
    for (const DBCKEYWORD_S* entry = kSqlKeywords; entry->name != nullptr; ++entry) {
        const std::string name = entry->name;
        upper += name + " ";
        lower += Lower(name) + "\n";
        std::string m = Lower(name);
        m[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(m[0])));
        mixed += m + "\t";
        expected.push_back({entry->tokentype, name});
    }
    expected.push_back({DBC_TOKEN_END, ""});
    for (const std::string& text : {upper, lower, mixed}) {
        Lexer lexer(text);
        EXPECT_EQ(lexer.All(), expected);
    }
}

// A keyword has to match the whole word, so SELECTS and SELEC stay names. A leading underscore is
// a token of its own here, which leaves the SELECT behind it a keyword, while a trailing
// underscore belongs to the name.
TEST(KeywordTable, NearMissesStayIdentifiers) {
    Lexer lexer("SELECTS SELEC _SELECT SELECT_ LOG10X ATAN2 ATAN_2 CHARACTER");
    EXPECT_EQ(lexer.All(), (std::vector<Tok>{{DBC_TOKEN_IDENTIFIER, "SELECTS"},
                                             {DBC_TOKEN_IDENTIFIER, "SELEC"},
                                             {DBC_TOKEN_UNDERSCORE, "_"},
                                             {DBC_KW_SELECT, "SELECT"},
                                             {DBC_TOKEN_IDENTIFIER, "SELECT_"},
                                             {DBC_TOKEN_IDENTIFIER, "LOG10X"},
                                             {DBC_KW_ATAN2, "ATAN2"},
                                             {DBC_TOKEN_IDENTIFIER, "ATAN_2"},
                                             {DBC_KW_CHARACTER, "CHARACTER"},
                                             {DBC_TOKEN_END, ""}}));
}

// A null environment takes away only the keywords: names are still folded and the asterisk is
// still recognized. Descriptions of punctuation do not need the table, so they work even with a
// null scan.
TEST(KeywordEnvironment, WithoutOneNothingIsAKeyword) {
    Lexer lexer("select * from orders", nullptr);
    EXPECT_EQ(lexer.All(), (std::vector<Tok>{{DBC_TOKEN_IDENTIFIER, "SELECT"},
                                             {DBC_TOKEN_ASTERISK, "*"},
                                             {DBC_TOKEN_IDENTIFIER, "FROM"},
                                             {DBC_TOKEN_IDENTIFIER, "ORDERS"},
                                             {DBC_TOKEN_END, ""}}));
    // Descriptions of keyword types need the table.
    EXPECT_EQ(Description(lexer.scan(), DBC_KW_SELECT), "");
    EXPECT_EQ(Description(nullptr, DBC_TOKEN_COMMA), "','");
}

// Words are compared without regard to case, so "Upsert" and "upsert" collide and the first entry
// wins with 300. The later entry is still found by its type: 302 is described as "upsert", in the
// spelling of the table.
TEST(KeywordEnvironment, TakesACallersTableWithRepeatedWordsAndKeepsItsFirstEntry) {
    const DBCKEYWORD_S table[] = {
        {"Upsert", 300}, {"MERGE", 301}, {"upsert", 302}, {"merge", 301}, {nullptr, 0}};
    ScopedEnvironment env(table);
    ASSERT_NE(env.get(), nullptr);
    Lexer lexer("UPSERT Merge select", env.get());
    EXPECT_EQ(lexer.All(), (std::vector<Tok>{{300, "UPSERT"},
                                             {301, "MERGE"},
                                             {DBC_TOKEN_IDENTIFIER, "SELECT"},
                                             {DBC_TOKEN_END, ""}}));
    EXPECT_EQ(Description(lexer.scan(), 301), "MERGE");
    EXPECT_EQ(Description(lexer.scan(), 302), "upsert");
    EXPECT_EQ(Description(lexer.scan(), 303), "");
}

// A large table: every word found with its own type, in any letter case,
// and words one letter longer or shorter than a keyword, or never in the
// table, stay identifiers, however their hashes meet.
TEST(KeywordEnvironment, FindsEveryWordOfALargeTableAndNoOther) {
    std::vector<std::string> names;
    std::vector<DBCKEYWORD_S> table;
    // All names are stored before any pointer to them is taken. Growth of the vector moves the
    // strings, and short ones hold their characters inside the object, so earlier c_str() pointers
    // would dangle.
    for (int i = 0; i < 1000; ++i) {
        names.push_back("W" + std::to_string(i * 7));
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        table.push_back({names[i].c_str(), 1000 + static_cast<int>(i)});
    }
    table.push_back({nullptr, 0});
    ScopedEnvironment env(table.data());
    ASSERT_NE(env.get(), nullptr);
    std::string text;
    std::vector<Tok> expected;
    // Every 37th word is tried in small letters, with an X added, and with its last digit replaced
    // by Y. For i = 37 that is w259, W259X and W25Y, of which only the first is a keyword, with
    // type 1037. The last index reached is 999, the end of the table.
    for (std::size_t i = 0; i < names.size(); i += 37) {
        text += Lower(names[i]) + " " + names[i] + "X " + names[i].substr(0, names[i].size() - 1) +
                "Y ";
        expected.push_back({1000 + static_cast<int>(i), names[i]});
        expected.push_back({DBC_TOKEN_IDENTIFIER, names[i] + "X"});
        expected.push_back(
            {DBC_TOKEN_IDENTIFIER, names[i].substr(0, names[i].size() - 1) + "Y"});
    }
    // The numbers in the table are multiples of 7 from 0 to 6993, so W1 falls into a gap and W6999
    // lies past the last word.
    text += "W1 W6999";
    expected.push_back({DBC_TOKEN_IDENTIFIER, "W1"});
    expected.push_back({DBC_TOKEN_IDENTIFIER, "W6999"});
    expected.push_back({DBC_TOKEN_END, ""});
    Lexer lexer(text, env.get());
    EXPECT_EQ(lexer.All(), expected);
}

TEST(KeywordEnvironment, AnEmptyTableGivesAnEnvironmentWithoutKeywords) {
    const DBCKEYWORD_S empty[] = {{nullptr, 0}};
    // Both a table holding just its end entry and a null table must give a real environment. The
    // cast gives the two list elements the same pointer type, which the loop over a braced list
    // requires.
    for (const DBCKEYWORD_S* table : {empty, static_cast<const DBCKEYWORD_S*>(nullptr)}) {
        ScopedEnvironment env(table);
        ASSERT_NE(env.get(), nullptr);
        Lexer lexer("SELECT", env.get());
        EXPECT_EQ(lexer.Next(), (Tok{DBC_TOKEN_IDENTIFIER, "SELECT"}));
    }
    ScopedQueue queue;
    // Null handles are accepted by both closing functions and count as success, so cleanup code
    // need not test for them.
    EXPECT_EQ(DBCScanFreeEnvironmentS(queue, nullptr), DBC_SUCCESS);
    EXPECT_EQ(DBCScanCloseS(queue, nullptr), DBC_SUCCESS);
}

TEST(KeywordEnvironment, ServesScansOnSeveralThreadsAtOnce) {
    const std::string sql = "SELECT name, price FROM items WHERE price BETWEEN 10 AND 20";
    const std::vector<Tok> expected = Lexer(sql).All();
    std::vector<std::thread> threads;
    // Sized before the threads start, so no element moves while they run. Each thread writes its
    // own int; with vector<bool>, elements could share a byte and the writes would race.
    std::vector<int> matches(4, 0);
    for (size_t t = 0; t < matches.size(); ++t) {
        // t is captured by value because the loop changes it while the threads run. All else is
        // captured by reference and stays alive until the joins below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                Lexer lexer(sql);
                matches[t] += lexer.All() == expected ? 1 : 0;
            }
        });
    }
    // The joins come before the comparison, so the counts are complete and reading them does not
    // race. Each of the four threads must have matched in all 50 rounds.
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(matches, std::vector<int>(4, 50));
}

// An empty text stands for a type that has no description.
struct DescriptionCase {
    int type;
    const char* text;
};

// Types 99 and 250 lie just outside the keyword range of 100 to 249 and must give nothing, like
// -1. The trigraph brackets are described by the same characters as the plain ones, which is why
// the entries for either kind name one bracket twice.
TEST(Descriptions, NameEveryTokenTypeInWords) {
    const DescriptionCase cases[] = {
        {DBC_TOKEN_END, "<end of statement>"},
        {DBC_TOKEN_PERCENT, "'%'"},
        {DBC_TOKEN_AMPERSAND, "'&'"},
        {DBC_TOKEN_LEFT_PAREN, "'('"},
        {DBC_TOKEN_RIGHT_PAREN, "')'"},
        {DBC_TOKEN_ASTERISK, "'*'"},
        {DBC_TOKEN_PLUS, "'+'"},
        {DBC_TOKEN_COMMA, "','"},
        {DBC_TOKEN_MINUS, "'-'"},
        {DBC_TOKEN_PERIOD, "'.'"},
        {DBC_TOKEN_SOLIDUS, "'/'"},
        {DBC_TOKEN_COLON, "':'"},
        {DBC_TOKEN_SEMICOLON, "';'"},
        {DBC_TOKEN_LESS, "'<'"},
        {DBC_TOKEN_EQUAL, "'='"},
        {DBC_TOKEN_GREATER, "'>'"},
        {DBC_TOKEN_QUESTION, "'?'"},
        {DBC_TOKEN_LEFT_BRACKET, "'['"},
        {DBC_TOKEN_RIGHT_BRACKET, "']'"},
        {DBC_TOKEN_CIRCUMFLEX, "'^'"},
        {DBC_TOKEN_UNDERSCORE, "'_'"},
        {DBC_TOKEN_BAR, "'|'"},
        {DBC_TOKEN_LEFT_BRACE, "'{'"},
        {DBC_TOKEN_RIGHT_BRACE, "'}'"},
        {DBC_TOKEN_LEFT_BRACKET_TRIGRAPH, "'['"},
        {DBC_TOKEN_RIGHT_BRACKET_TRIGRAPH, "']'"},
        {DBC_TOKEN_NOT_EQUAL, "'<>'"},
        {DBC_TOKEN_GREATER_EQUAL, "'>='"},
        {DBC_TOKEN_LESS_EQUAL, "'<='"},
        {DBC_TOKEN_CONCAT, "'||'"},
        {DBC_TOKEN_ARROW, "'->'"},
        {DBC_TOKEN_DOUBLE_COLON, "'::'"},
        {DBC_TOKEN_ANY_LEFT_BRACKET, "'[' or '['"},
        {DBC_TOKEN_ANY_RIGHT_BRACKET, "']' or ']'"},
        {DBC_TOKEN_SPACE, "<space>"},
        {DBC_TOKEN_DOUBLE_QUOTE, "<double quote>"},
        {DBC_TOKEN_QUOTE, "<quote>"},
        {DBC_TOKEN_BOOLEAN_LITERAL, "<boolean literal>"},
        {DBC_TOKEN_CHARACTER_LITERAL, "<literal>"},
        {DBC_TOKEN_BIT_LITERAL, "<bit string literal>"},
        {DBC_TOKEN_HEX_LITERAL, "<hey string literal>"},
        {DBC_TOKEN_IDENTIFIER, "<identifier>"},
        {DBC_TOKEN_DELIMITED_IDENTIFIER, "<identifier>"},
        {DBC_TOKEN_DATE_LITERAL, "<date literal>"},
        {DBC_TOKEN_TIME_LITERAL, "<time literal>"},
        {DBC_TOKEN_TIMESTAMP_LITERAL, "<timestamp literal>"},
        {DBC_TOKEN_EXACT_NUMERIC, "<exact numeric literal>"},
        {DBC_TOKEN_APPROXIMATE_NUMERIC, "<approximate numeric literal>"},
        {DBC_TOKEN_LOB_LENGTH, "<large object length token>"},
        {DBC_TOKEN_MULTIPLIER, "<multiplier>"},
        {DBC_TOKEN_UNSIGNED_INTEGER, "<unsigned integer>"},
        {DBC_TOKEN_ESCAPE_START, ""},
        {DBC_TOKEN_ESCAPE_END, ""},
        {DBC_TOKEN_BINARY_NUMBER, ""},
        {DBC_TOKEN_OTHER_CHARACTER, ""},
        {DBC_TOKEN_COBOL_DATA_NAME, ""},
        {99, ""},
        {DBC_KW_ABS, "ABS"},
        {DBC_KW_CHAR_LENGTH, "CHAR_LENGTH"},
        {DBC_KW_TIMESTAMPDIFF, "TIMESTAMPDIFF"},
        {DBC_KW_YEAR, "YEAR"},
        {250, ""},
        {-1, ""},
    };
    // The text is empty because no token is read; the lexer is here for its scan, through which
    // the keyword types find their names.
    Lexer lexer("");
    for (const DescriptionCase& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Description(lexer.scan(), c.type), c.text);
    }
}

TEST(Descriptions, AreCutToTheBufferWithATruncationWarning) {
    Lexer lexer("");
    ScopedQueue queue;
    char buffer[8];
    // Calls the function directly, since Description() accepts nothing but plain success. Of
    // CURRENT_TIMESTAMP the 8 bytes take 7 characters and the terminator, which leaves "CURRENT".
    EXPECT_EQ(DBCGetSqlKeywordS(queue, lexer.scan(), DBC_KW_CURRENT_TIMESTAMP, buffer, 8),
              DBC_SUCCESS_WITH_INFO);
    EXPECT_STREQ(buffer, "CURRENT");
    EXPECT_EQ(ks::test::Messages(queue)[0].state, "01004");
}

}  // namespace
