/*
 * Holds ks::text::ToUpper and ToLower, in their single-character and in-place buffer forms, to
 * exact results. Listed letters and caseless bytes fix particular mappings, and a sweep over all
 * 256 byte values then counts the changes, so that an extra or absent mapping outside the lists
 * still shifts a total away from 60. The buffer form gets its own test for what it adds: a length
 * and a pointer.
 */
#include "lib/base/text/charcase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct CasePair {
    unsigned char upper;
    unsigned char lower;
};

// Letters with both cases, from each run and each pair outside the runs.
constexpr CasePair kPairs[] = {
    {'A', 'a'},   {'Z', 'z'},   {0xC0, 0xE0}, {0xC9, 0xE9}, {0xD6, 0xF6}, {0xD8, 0xF8},
    {0xDE, 0xFE}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF},
};

// Bytes that no case mapping changes: no letters, or letters with one case.
constexpr unsigned char kCaseless[] = {
    0x00, '0', '@', '[', '`', '{', 0x7F, 0x80, 0x83, 0xAA, 0xB5, 0xBA, 0xD7, 0xDF, 0xF7,
};

char c(unsigned char byte) {
    return static_cast<char>(byte);
}

TEST(CharCase, MapsEachLetterToItsOtherCase) {
    for (const CasePair& pair : kPairs) {
        // int{} makes the stream print the byte as a hex number; an unsigned char would be written
        // as a raw character.
        SCOPED_TRACE(testing::Message() << std::hex << int{pair.upper} << "/" << int{pair.lower});
        EXPECT_EQ(ks::text::ToUpper(c(pair.lower)), c(pair.upper));
        EXPECT_EQ(ks::text::ToLower(c(pair.upper)), c(pair.lower));
        EXPECT_EQ(ks::text::ToUpper(c(pair.upper)), c(pair.upper));
        EXPECT_EQ(ks::text::ToLower(c(pair.lower)), c(pair.lower));
    }
    for (unsigned char byte : kCaseless) {
        SCOPED_TRACE(testing::Message() << std::hex << int{byte});
        EXPECT_EQ(ks::text::ToUpper(c(byte)), c(byte));
        EXPECT_EQ(ks::text::ToLower(c(byte)), c(byte));
    }
}

// 26 ASCII letters, 30 in each Latin-1 run and 4 pairs elsewhere; the two
// mappings undo each other on every letter they change.
TEST(CharCase, ChangesExactlySixtyLettersEachWay) {
    int uppered = 0;
    int lowered = 0;
    for (int byte = 0; byte < 256; ++byte) {
        char original = c(static_cast<unsigned char>(byte));
        char upper = ks::text::ToUpper(original);
        char lower = ks::text::ToLower(original);
        if (upper != original) {
            ++uppered;
            EXPECT_EQ(ks::text::ToLower(upper), original) << std::hex << byte;
        }
        if (lower != original) {
            ++lowered;
            EXPECT_EQ(ks::text::ToUpper(lower), original) << std::hex << byte;
        }
    }
    EXPECT_EQ(uppered, 60);
    EXPECT_EQ(lowered, 60);
}

TEST(CharCase, MapsBuffersInPlaceUpToTheLength) {
    // Six bytes precede the '|': a, E9, NUL, FF, DF, b. The s suffix keeps the NUL inside the
    // string, so a mapping that stopped at it would leave FF and b unchanged. The literal is split
    // because \xdf would otherwise take the b as another hex digit.
    std::string text =
        "a\xe9\0\xff\xdf"
        "b|tail"s;
    ks::text::ToUpper(text.data(), 6);
    EXPECT_EQ(text,
              "A\xc9\0\x9f\xdf"
              "B|tail"s);
    ks::text::ToLower(text.data(), 3);
    EXPECT_EQ(text,
              "a\xe9\0\x9f\xdf"
              "B|tail"s);
    ks::text::ToUpper(text.data(), 0);
    // A null pointer with a positive length must be ignored; reaching the next line is the check.
    ks::text::ToUpper(nullptr, 4);
    EXPECT_EQ(text,
              "a\xe9\0\x9f\xdf"
              "B|tail"s);
}

}  // namespace
