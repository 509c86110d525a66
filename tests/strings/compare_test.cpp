#include <gtest/gtest.h>

#include <string>

#include "lib/base/text/collation.h"
#include "lib/dbc/strings/dbcstring.h"

namespace {

using namespace std::string_literals;

struct CompareCase {
    std::string left;
    DBCLEN left_length;
    std::string right;
    DBCLEN right_length;
    int expected;
};

int Compare(const CompareCase& c) {
    return DBCStrCmpS(c.left.data(), c.left_length, c.right.data(), c.right_length);
}

TEST(StrCmp, TrailingBlanksAndNulsNeverMakeTextsDiffer) {
    const CompareCase cases[] = {
        {"ABC", DBC_NTS, "ABC   ", DBC_NTS, 0},
        {"ABC", DBC_NTS, "ABC\0\0"s, 5, 0},
        {"ABC  \0"s, 6, "ABC\0\0\0"s, 6, 0},  // blank- and NUL-padded copies are equal
        {"ABC \0 "s, 6, "ABC", DBC_NTS, 0},
        {"ABCD", 3, "ABC", DBC_NTS, 0},
        {"   ", DBC_NTS, "", DBC_NTS, 0},
        {" ABC", DBC_NTS, "ABC", DBC_NTS, -1},  // leading blanks count, before letters
        {"", DBC_NTS, "a", DBC_NTS, -1},
        {"a", DBC_NTS, "  ", DBC_NTS, 1},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.left << "' '" << c.right << "'");
        EXPECT_EQ(Compare(c), c.expected);
        EXPECT_EQ(Compare({c.right, c.right_length, c.left, c.left_length, 0}), -c.expected);
    }
}

TEST(StrCmp, NullAndEmptyFormsAreEqual) {
    EXPECT_EQ(DBCStrCmpS(nullptr, 5, "", DBC_NTS), 0);
    EXPECT_EQ(DBCStrCmpS(nullptr, DBC_NTS, "   ", DBC_NTS), 0);
    EXPECT_EQ(DBCStrCmpS("abc", -1, nullptr, 0), 0);
    EXPECT_EQ(DBCStrCmpS("abc", 0, "xyz", -7), 0);
    EXPECT_EQ(DBCStrCmpS(nullptr, 3, "a", DBC_NTS), -1);
}

// Texts without NULs follow the string sort of the ANSI code page; all but
// the last two cases differ from byte order.
TEST(StrCmp, FollowsTheCollationNotTheBytes) {
    const CompareCase cases[] = {
        {"abc", DBC_NTS, "ABC", DBC_NTS, -1},         // lower case first
        {"a", DBC_NTS, "B", DBC_NTS, -1},             // letters before case
        {"\xC4rger", DBC_NTS, "Zebra", DBC_NTS, -1},  // an accented A sorts with A
        {"\xE9t\xE9", DBC_NTS, "zoo", DBC_NTS, -1},
        {"{", DBC_NTS, "a", DBC_NTS, -1},  // symbols before letters
        {"Z", DBC_NTS, "a", DBC_NTS, 1},
        {"a-b", DBC_NTS, "ab", DBC_NTS, -1},  // string sort: '-' is a symbol, not ignored
        {"abd", DBC_NTS, "abc", DBC_NTS, 1},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.left << "' '" << c.right << "'");
        EXPECT_EQ(Compare(c), c.expected);
        EXPECT_EQ(DBCStrCollS(c.left.data(), c.left_length, c.right.data(), c.right_length),
                  c.expected);
    }
}

TEST(StrCmp, FollowsTheProcessCollation) {
    ks::text::SetCollation(ks::text::Collation::kBinary);
    int binary = DBCStrCmpS("a", DBC_NTS, "B", DBC_NTS);
    int padded = DBCStrCmpS("a", DBC_NTS, "a  ", DBC_NTS);
    ks::text::SetCollation(ks::text::Collation::kStringSort);
    EXPECT_EQ(binary, 1);
    EXPECT_EQ(padded, 0);
}

// A NUL before the end of either text: unsigned byte order on the lengths
// less trailing blanks and NULs.
TEST(StrCmp, TextsWithANulInsideCompareBytewise) {
    const CompareCase cases[] = {
        {"A\0B"s, 3, "A\0C"s, 3, -1},        {"A\0B  "s, 5, "A\0B"s, 3, 0},
        {"A\0B"s, 3, "A\0"s, 2, 1},           // "A\0" is just "A": a shorter prefix
        {"A\0\xE9"s, 3, "A\0z"s, 3, 1},       // 0xE9 above 'z', unlike the collation
        {"a\0x"s, 3, "B", DBC_NTS, 1},        // one side with a NUL is enough
        {"A\0B"s, DBC_NTS, "A", DBC_NTS, 0},  // terminated at the first NUL
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left.size() << " " << c.right.size());
        EXPECT_EQ(Compare(c), c.expected);
        EXPECT_EQ(Compare({c.right, c.right_length, c.left, c.left_length, 0}), -c.expected);
    }
}

// Equality answers as the order does, in both collations: padding of blanks
// and low-values, NULs inside, bytes above 127 that weigh like others or
// nothing, ligatures.
TEST(StrEqual, AgreesWithTheOrder) {
    const CompareCase cases[] = {
        {"A", DBC_NTS, "A   ", DBC_NTS, 0},
        {"A\0\0"s, 3, "A ", 2, 0},
        {"A\0B"s, 3, "AB", 2, 1},  // a NUL inside compares bytewise
        {"A\0B"s, 3, "A\0B \0"s, 6, 0},
        // Equal in the collation, but the counted side holds a NUL.
        {"A\xad", DBC_NTS, "A\0\xad"s, 3, 1},
        {"A\0\xad"s, 3, "A\xad", DBC_NTS, -1},
        {"A\xad", DBC_NTS, "A", DBC_NTS, 0},  // the soft hyphen weighs nothing
        {"\xc6", DBC_NTS, "AE", DBC_NTS, 0},  // a ligature is its letters
        {"\xc6", DBC_NTS, "A", DBC_NTS, 1},
        {"^", DBC_NTS, "\x88", DBC_NTS, 0},  // two bytes of one unit
        {"\xc4", DBC_NTS, "A", DBC_NTS, 1},  // an accent differs
        {"a", DBC_NTS, "A", DBC_NTS, -1},
        {"B", DBC_NTS, "A", DBC_NTS, 1},
        {"", DBC_NTS, "  \0"s, 3, 0},
        {"", 0, "A", DBC_NTS, -1},  // no text at all
        {"AB", 1, "A", DBC_NTS, 0},
    };
    for (const auto collation : {ks::text::Collation::kStringSort, ks::text::Collation::kBinary}) {
        ks::text::SetCollation(collation);
        for (const CompareCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "'" << c.left << "' '" << c.right << "'");
            const char* left = c.left_length == 0 ? nullptr : c.left.data();
            const bool equal = DBCStrCmpS(left, c.left_length, c.right.data(), c.right_length) == 0;
            if (collation == ks::text::Collation::kStringSort) {
                EXPECT_EQ(equal, c.expected == 0);
            }
            EXPECT_EQ(DBCStrEqualS(left, c.left_length, c.right.data(), c.right_length), equal);
            EXPECT_EQ(DBCStrEqualS(c.right.data(), c.right_length, left, c.left_length), equal);
        }
    }
    ks::text::SetCollation(ks::text::Collation::kStringSort);
}

// The order for sorting and searching is one order (each pair answered
// once, no cycle among any three texts) and finds equal the texts DBCStrCmpS
// does, in both collations, and is DBCStrCmpS under the binary one;
// DBCStrCmpS itself makes a cycle of "ss", "STRASSE" and "W" NUL "EST"
// under the string sort.
TEST(StrSort, IsATotalOrderWithTheComparisonsEqualTexts) {
    const std::string texts[] = {
        "ss"s,   "STRASSE"s, "W\0EST"s, "WEST"s, "west"s,    "\xDF"s,  "\x9C"s, "oe"s,
        "\xE6"s, "ae"s,      "A\0B"s,   "AB"s,   "A\0C"s,    "a\0x"s,  "B"s,    "ES\xAD"s,
        "ES"s,   "EA\t"s,    "EA"s,     " EA"s,  "EA  "s,    "\x01"s,  "\0A"s,  ""s,
        "\0\0"s, "\x88"s,    "^"s,      "\xC4"s, "A\0\xAD"s, "A\xAD"s, "\xE9"s, "Z"s};
    auto sort = [](const std::string& a, const std::string& b) {
        return DBCStrSortS(a.data(), static_cast<DBCLEN>(a.size()), b.data(),
                           static_cast<DBCLEN>(b.size()));
    };
    EXPECT_EQ(DBCStrCmpS("ss", 2, "STRASSE", 7), -1);
    EXPECT_EQ(DBCStrCmpS("STRASSE", 7, "W\0EST", 5), -1);
    EXPECT_EQ(DBCStrCmpS("W\0EST", 5, "ss", 2), -1);
    for (const auto collation : {ks::text::Collation::kStringSort, ks::text::Collation::kBinary}) {
        ks::text::SetCollation(collation);
        for (const std::string& a : texts) {
            for (const std::string& b : texts) {
                SCOPED_TRACE(testing::PrintToString(a) + " " + testing::PrintToString(b));
                const int ab = sort(a, b);
                EXPECT_EQ(ab, -sort(b, a));
                // A probe prepared once orders as the comparison itself.
                EXPECT_EQ(ks::dbc::SortProbe(a.data(), static_cast<DBCLEN>(a.size()))
                              .Compare(b.data(), static_cast<DBCLEN>(b.size())),
                          ab);
                EXPECT_EQ(ks::dbc::SortProbe(a.c_str(), DBC_NTS).Compare(b.c_str(), DBC_NTS),
                          DBCStrSortS(a.c_str(), DBC_NTS, b.c_str(), DBC_NTS));
                const int compared = DBCStrCmpS(a.data(), static_cast<DBCLEN>(a.size()), b.data(),
                                                static_cast<DBCLEN>(b.size()));
                EXPECT_EQ(ab == 0, compared == 0);
                // Under the binary collation both are the order of the bytes,
                // which a key of text ordered by its bytes follows.
                if (collation == ks::text::Collation::kBinary) {
                    EXPECT_EQ(ab, compared);
                }
                for (const std::string& c : texts) {
                    if (ab <= 0 && sort(b, c) <= 0) {
                        EXPECT_LE(sort(a, c), 0) << testing::PrintToString(c);
                    }
                }
            }
        }
    }
    ks::text::SetCollation(ks::text::Collation::kStringSort);
}

TEST(BinCmp, UnsignedBytesWithTrailingZerosIgnored) {
    struct Case {
        std::string left;
        std::string right;
        int expected;
    };
    const Case cases[] = {
        {"\x01\0\0"s, "\x01", 0}, {"\x01\x02", "\x01", 1}, {"\x80", "\x7F", 1},
        {"\x02", "\x01\xFF", 1},  {""s, "\0\0"s, 0},       {"", "\x01", -1},
        {"\0\x01"s, "\x01", -1},  {"ab", "ab", 0},
    };
    for (const Case& c : cases) {
        auto left = reinterpret_cast<const KSBYTE_T*>(c.left.data());
        auto right = reinterpret_cast<const KSBYTE_T*>(c.right.data());
        auto left_length = static_cast<DBCLEN>(c.left.size());
        auto right_length = static_cast<DBCLEN>(c.right.size());
        EXPECT_EQ(DBCBinCmpS(left, left_length, right, right_length), c.expected);
        EXPECT_EQ(DBCBinCmpS(right, right_length, left, left_length), -c.expected);
    }
    EXPECT_EQ(DBCBinCmpS(nullptr, 3, reinterpret_cast<const KSBYTE_T*>("\x01"), 1), -1);
    EXPECT_EQ(DBCBinCmpS(nullptr, 3, nullptr, DBC_NTS), 0);
}

}  // namespace
