// Result values in the script form, their orders and hashes, and MD5.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/sqlshell/cells.h"
#include "tools/sqlshell/logicvalues.h"
#include "tools/sqlshell/md5.h"

namespace ks::sqlshell {
namespace {

using test::Integer;
using test::Real;
using test::Text;

// Checks how result cells become the text that a test script compares, and how long results shrink
// to one hash line. ScriptValue turns one cell into text under a type letter, and ScriptValues
// does so for whole rows, one letter per column, before it applies the sort mode. HashLine
// condenses such a list into its count and MD5, IsHashLine recognizes that form, and the Md5 tests
// check the digest on its own. Expected values are literals, so a change in form, order or digest
// fails here.
struct ShownValue {
    Cell cell;
    // The letter decides the form, not the kind of the cell: 'I' gives a whole number, 'R' three
    // decimals and 'T' text, so Integer(7) under 'R' is "7.000".
    char type;
    const char* text;
};

class ScriptValueForms : public ::testing::TestWithParam<ShownValue> {};

TEST_P(ScriptValueForms, ShowEachKindUnderEachType) {
    EXPECT_EQ(ScriptValue(GetParam().cell, GetParam().type), GetParam().text);
}

// Under 'I' a real is cut toward zero (-2.9 gives -2), held to the 64-bit range when too large,
// and NaN gives 0. Text is read as far as it is a number, so "12abc" gives 12 and "abc" gives 0.
// Real 1.0005 shows as 1.000 because the nearest double lies just below it. Under 'T' bytes
// outside printable ASCII become "@", and an empty text shows as "(empty)" to stay distinct from
// NULL.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptValueForms,
    ::testing::Values(
        ShownValue{Cell{}, 'I', "NULL"}, ShownValue{Cell{}, 'T', "NULL"},
        ShownValue{Cell{}, 'R', "NULL"},
        ShownValue{Cell{Cell::Kind::kUndefined, 0, 0, ""}, 'I', "UNDEFINED"},
        ShownValue{Integer(0), 'I', "0"}, ShownValue{Integer(-2147483648LL), 'I', "-2147483648"},
        ShownValue{Integer(2147483647), 'I', "2147483647"},
        ShownValue{Integer(std::numeric_limits<long long>::min()), 'T', "-9223372036854775808"},
        ShownValue{Integer(7), 'R', "7.000"}, ShownValue{Integer(-7), 'T', "-7"},
        ShownValue{Real(2.5), 'R', "2.500"}, ShownValue{Real(-0.0004), 'R', "-0.000"},
        ShownValue{Real(1.0005), 'R', "1.000"}, ShownValue{Real(2.9999), 'R', "3.000"},
        ShownValue{Real(1e20), 'R', "100000000000000000000.000"}, ShownValue{Real(2.9), 'I', "2"},
        ShownValue{Real(-2.9), 'I', "-2"}, ShownValue{Real(1e300), 'I', "9223372036854775807"},
        ShownValue{Real(-1e300), 'I', "-9223372036854775808"},
        ShownValue{Real(std::nan("")), 'I', "0"}, ShownValue{Real(0.1), 'T', "0.1"},
        ShownValue{Text("abc"), 'T', "abc"}, ShownValue{Text(""), 'T', "(empty)"},
        ShownValue{Text("a\tb\x01\x7f\xe9"), 'T', "a@b@@@"}, ShownValue{Text("12abc"), 'I', "12"},
        ShownValue{Text(" -3"), 'I', "-3"}, ShownValue{Text("+4"), 'I', "4"},
        ShownValue{Text("abc"), 'I', "0"},
        ShownValue{Text("99999999999999999999"), 'I', "9223372036854775807"},
        ShownValue{Text("1.25x"), 'R', "1.250"}, ShownValue{Text("x"), 'R', "0.000"}));

TEST(ScriptValueOrder, NosortKeepsRowsSortsRowsOrValues) {
    // Two rows share the 10, so a row sort has to go on to the second column to order them; the
    // last row brings in the null and the empty text.
    const std::vector<Row> rows = {{Integer(10), Text("b")},
                                   {Integer(9), Text("a")},
                                   {Integer(10), Text("a")},
                                   {Cell{}, Text("")}};
    EXPECT_EQ(ScriptValues(rows, "IT", SortMode::kNoSort),
              (std::vector<std::string>{"10", "b", "9", "a", "10", "a", "NULL", "(empty)"}));
    // Rows compare as texts, column by column: "10" before "9" before "NULL".
    EXPECT_EQ(ScriptValues(rows, "IT", SortMode::kRowSort),
              (std::vector<std::string>{"10", "a", "10", "b", "9", "a", "NULL", "(empty)"}));
    // The value sort forgets rows and columns and orders all eight texts by byte: "(" comes before
    // digits, digits before capitals, capitals before small letters. NULL takes part as its shown
    // text.
    EXPECT_EQ(ScriptValues(rows, "IT", SortMode::kValueSort),
              (std::vector<std::string>{"(empty)", "10", "10", "9", "NULL", "a", "a", "b"}));
    EXPECT_TRUE(ScriptValues({}, "I", SortMode::kRowSort).empty());
}

TEST(ScriptValueHash, HashesEveryValueWithANewline) {
    // md5("1\n2\n") and md5("") as md5sum prints them.
    EXPECT_EQ(HashLine({"1", "2"}), "2 values hashing to 6ddb4095eb719e2a9f0a3f95677d24e0");
    // With no values nothing is fed to the digest, not even a newline, so this is the MD5 of zero
    // bytes.
    EXPECT_EQ(HashLine({}), "0 values hashing to d41d8cd98f00b204e9800998ecf8427e");
}

TEST(ScriptValueHash, KnowsAHashLine) {
    EXPECT_TRUE(IsHashLine("30 values hashing to 3c13dee48d9356ae19af2515e05e6b54"));
    // Each line misses the form in one way: no count, a count that is not a number, 31 digits
    // instead of 32, capital hex digits, a trailing space, a count alone, and nothing at all.
    for (const char* line : {"values hashing to 3c13dee48d9356ae19af2515e05e6b54",
                             "x values hashing to 3c13dee48d9356ae19af2515e05e6b54",
                             "30 values hashing to 3c13dee48d9356ae19af2515e05e6b5",
                             "30 values hashing to 3C13DEE48D9356AE19AF2515E05E6B54",
                             "30 values hashing to 3c13dee48d9356ae19af2515e05e6b54 ", "30", ""}) {
        EXPECT_FALSE(IsHashLine(line)) << line;
    }
}

TEST(Md5, GivesTheDigestsOfRfc1321) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : cases) {
        Md5 whole;
        whole.Add(text);
        EXPECT_EQ(whole.Hex(), digest) << text;
        // Fed in pieces of every size, the digest is the same.
        for (std::size_t piece = 1; piece <= 7; ++piece) {
            Md5 pieces;
            // The last piece may be shorter, since substr stops at the end of the text. In the
            // 80-byte case with pieces of 7, the piece at 63 spans the 64-byte block boundary; for
            // the empty text the loop adds nothing.
            for (std::size_t at = 0; at < text.size(); at += piece) {
                pieces.Add(std::string_view(text).substr(at, piece));
            }
            EXPECT_EQ(pieces.Hex(), digest) << text << " in pieces of " << piece;
        }
    }
}

// MD5 padding takes at least 9 bytes, one marker byte and 8 for the length. So 55 + 9 = 64 just
// fills one block, 56 + 9 = 65 needs a second, and 64 bytes leave the padding a block of its own.
TEST(Md5, HandlesTheLengthsAroundABlock) {
    // 55, 56 and 64 bytes put the length into the same or the next block.
    const std::pair<std::size_t, const char*> cases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},
        {56, "3b0c8ac703f828b04c6c197006d17218"},
        {64, "014842d480b571495a4a0363793f7367"},
    };
    for (const auto& [length, digest] : cases) {
        Md5 md5;
        md5.Add(std::string(length, 'a'));
        EXPECT_EQ(md5.Hex(), digest) << length;
    }
}

}  // namespace
}  // namespace ks::sqlshell
