/*
 * Checks how the string functions read a pointer with its DBCLEN, and what they do with the bytes
 * it covers. A positive length is taken as given, DBC_NTS measures up to the first NUL, and the
 * other negative lengths tried count as nothing. The first tests cover measuring alone, the next
 * ones searching, and the last ones changes made in place. Many texts hold a NUL inside or have
 * none at the end, so that a function mixing up the two ways of measuring gives a wrong answer.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "lib/dbc/strings/dbcstring.h"

namespace {

using namespace std::string_literals;

// The length convention, shared by every operation that takes a DBCLEN.
struct LengthCase {
    const char* text;
    DBCLEN length;
    DBCLEN expected;
};

// Length 5 for "ABC" yields 5 because the text is not consulted when a positive length is given. A
// null pointer yields 0 even with a positive length.
constexpr LengthCase kLengths[] = {
    {"ABC", DBC_NTS, 3},   {"ABC", 5, 5},  // a positive length is taken as given
    {"ABC", 0, 0},         {"ABC", -1, 0},  {"ABC", -2, 0},        {"ABC", -4, 0},
    {"ABC", INT32_MIN, 0}, {nullptr, 5, 0}, {nullptr, DBC_NTS, 0}, {"", DBC_NTS, 0},
};

TEST(Lengths, FollowTheConvention) {
    // The text and the byte variant must agree on each case, so one table serves both.
    for (const LengthCase& c : kLengths) {
        SCOPED_TRACE(testing::Message() << (c.text ? c.text : "(null)") << " " << c.length);
        EXPECT_EQ(DBCLengthS(c.text, c.length), c.expected);
        EXPECT_EQ(DBCByteLengthS(reinterpret_cast<const KSBYTE_T*>(c.text), c.length), c.expected);
    }
}

TEST(Lengths, StrLenDropsTrailingBlanksAndNulsOnly) {
    struct Case {
        std::string text;
        DBCLEN length;
        DBCLEN expected;
    };
    // The length is applied first and the end trimmed afterwards: "AB  " with length 3 is seen as
    // "AB " and gives 2. Blanks and NULs may alternate at the end, while a blank between letters
    // stays and a tab counts as text. The s suffix keeps the NULs that a plain literal would lose
    // in the string.
    const Case cases[] = {
        {"AB  \0\0"s, 6, 2},  {"  AB", DBC_NTS, 4}, {"A B \0 \0"s, 7, 3}, {"AB\t", DBC_NTS, 3},
        {"    ", DBC_NTS, 0}, {"\0\0"s, 2, 0},      {"AB  ", 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DBCStrLenS(c.text.data(), c.length), c.expected);
    }
    EXPECT_EQ(DBCStrLenS(nullptr, 4), 0);
}

TEST(Lengths, BinLenDropsTrailingZeroBytesOnly) {
    struct Case {
        std::string bytes;
        DBCLEN length;
        DBCLEN expected;
    };
    // Blanks are data here, so two blanks and a zero byte give 2. A zero byte in front of other
    // data is kept as well, as in the third case.
    const Case cases[] = {
        {"\x01\0\0"s, 3, 1}, {"\x01\x02"s, DBC_NTS, 2}, {"\0\x01\0"s, 3, 2},
        {"  \0"s, 3, 2},     {"\x01"s, -1, 0},          {"\0\0"s, 2, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DBCBinLenS(reinterpret_cast<const KSBYTE_T*>(c.bytes.data()), c.length),
                  c.expected);
    }
    EXPECT_EQ(DBCBinLenS(nullptr, 3), 0);
}

TEST(Search, StrChrSearchesTheMeasuredText) {
    // Six bytes with a NUL at offset 3. The 'o' at offset 5 is therefore found with length 6 but
    // not with DBC_NTS, which ends the search at the NUL.
    const std::string text = "hel\0lo"s;
    struct Case {
        DBCLEN length;
        char sought;
        int expected;  // offset, -1 for null
    };
    const Case cases[] = {
        {DBC_NTS, 'l', 2},  {DBC_NTS, '\0', 3},  // the terminator is found
        {DBC_NTS, 'o', -1}, {6, 'o', 5},         // a length reaches past a NUL
        {2, 'l', -1},       {3, 'l', 2},        {0, 'h', -1}, {-1, 'h', -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.sought);
        const char* found = DBCStrChrS(text.data(), c.length, c.sought);
        EXPECT_EQ(found == nullptr ? -1 : found - text.data(), c.expected);
    }
    EXPECT_EQ(DBCStrChrS(static_cast<const char*>(nullptr), DBC_NTS, 'a'), nullptr);
}

TEST(Search, StrStrFindsTheFirstOccurrenceWithinBothLengths) {
    // Nine bytes with the NUL at offset 5, so "cab" occurs at offset 2 and again at 6, behind the
    // NUL.
    const std::string text = "abcab\0cab"s;
    // It has no NUL at its end, so its length has to be passed. The trace prints only the "b",
    // stopping at the NUL in the middle.
    static constexpr char kBNulC[] = {'b', '\0', 'c'};
    struct Case {
        DBCLEN length;
        const char* sought;
        DBCLEN sought_length;
        int expected;  // offset, -1 for null
    };
    // A match at offset 2 needs the bytes 2 to 4, so a length of 4 is one too short for "cab". The
    // sought text of three bytes with a NUL inside matches at 4, across the NUL of the text.
    const Case cases[] = {
        {DBC_NTS, "cab", DBC_NTS, 2},
        {DBC_NTS, "ab", DBC_NTS, 0},
        {DBC_NTS, "", DBC_NTS, 0},  // both terminated: the plain search finds the empty text
        {9, "", DBC_NTS, -1},       // otherwise an empty text is found nowhere
        {9, "cab", DBC_NTS, 2},
        {4, "cab", DBC_NTS, -1},  // the match must end in the text
        {9, kBNulC, 3, 4},
        {9, "cabX", 3, 2},       // the sought length counts
        {DBC_NTS, "abX", 2, 0},  // one length given: both are measured
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.sought << " " << c.sought_length);
        const char* found = DBCStrStrS(text.data(), c.length, c.sought, c.sought_length);
        EXPECT_EQ(found == nullptr ? -1 : found - text.data(), c.expected);
    }
}

TEST(InPlace, ToUpperMapsAsciiLettersOnlyOverTheLength) {
    // The characters ` and { are the neighbours of a and z in ASCII, so a range check that is off
    // by one would change them.
    char text[] = "abz\xE9\xFF{`q";
    // Seven bytes end just before the q, which must stay in lower case until the next call
    // measures the whole text.
    DBCStrToUpperS(text, 7);
    EXPECT_STREQ(text, "ABZ\xE9\xFF{`q");
    DBCStrToUpperS(text, DBC_NTS);
    EXPECT_STREQ(text, "ABZ\xE9\xFF{`Q");
    DBCStrToUpperS(nullptr, 3);
}

TEST(InPlace, TrimsRemoveWhatEachPromisesAndReturnTheNewLength) {
    enum Which { left, right, both };
    struct Case {
        Which which;
        std::string text;
        DBCLEN length;
        std::string expected;  // the buffer afterwards, up to its first NUL
        DBCLEN result;
    };
    // The left trim also removes tabs and line breaks, the right trim only blanks and NULs. In "
    // abXY" with length 4 only "  ab" counts: the two letters move to the front and the NUL lands
    // at offset 2.
    const Case cases[] = {
        {both, "  ab  ", DBC_NTS, "ab", 2},
        {both, "    ", DBC_NTS, "", 0},
        {both, "\t a b \0 "s, 8, "a b", 3},
        {left, "\t\n\v\f\r ab ", DBC_NTS, "ab ", 3},
        {left, "    ", DBC_NTS, "", 0},
        {left, "  abXY", 4, "ab", 2},                   // a NUL goes behind the moved text
        {right, "ab\t\r\n  ", DBC_NTS, "ab\t\r\n", 5},  // only blanks and NULs
        {right, "ab  \0\0"s, 6, "ab", 2},
        {right, "  ab", DBC_NTS, "  ab", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The trims work in place, so each case gets its own writable copy.
        std::string buffer = c.text;
        DBCLEN result = c.which == left    ? DBCStrTrimLeftS(buffer.data(), c.length)
                        : c.which == right ? DBCStrTrimRightS(buffer.data(), c.length)
                                           : DBCStrTrimS(buffer.data(), c.length);
        EXPECT_EQ(result, c.result);
        // Bytes left behind the first NUL are not compared, as a trim may leave old characters
        // there.
        EXPECT_EQ(std::string(buffer.c_str()), c.expected);
    }
}

TEST(InPlace, TrimsWriteNothingWhenNothingIsRemoved) {
    // No NUL stands behind the three letters: a trim that wrote its terminator regardless would
    // overwrite the '#'.
    char text[] = {'a', 'b', 'c', '#'};
    EXPECT_EQ(DBCStrTrimLeftS(text, 3), 3);
    EXPECT_EQ(DBCStrTrimRightS(text, 3), 3);
    EXPECT_EQ(DBCStrTrimS(text, 3), 3);
    EXPECT_EQ(std::string(text, 4), "abc#");
    EXPECT_EQ(DBCStrTrimS(nullptr, 3), 0);
}

// A text that fills its buffer has no NUL behind it: trimming both sides must
// stay within the given length.
TEST(InPlace, TrimOfAnUnterminatedTextStaysWithinItsLength) {
    // The guard lies directly behind the text. Its letters and trailing blanks would show if a
    // trim measured or cut beyond the five bytes.
    struct Guarded {
        char text[5] = {' ', 'a', 'b', 'c', 'd'};
        char guard[4] = {'z', 'z', ' ', ' '};
    } buffer;
    EXPECT_EQ(DBCStrTrimS(buffer.text, 5), 4);
    // Dropping the leading blank moves the four letters down by one, which frees the fifth byte
    // for the NUL.
    EXPECT_EQ(std::string(buffer.text, 5), "abcd"s + '\0');
    EXPECT_EQ(std::string(buffer.guard, 4), "zz  ");
}

}  // namespace
