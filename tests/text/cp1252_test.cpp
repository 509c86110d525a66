// The ANSI code page and Unicode, both ways.
#include "lib/base/text/cp1252.h"

#include <gtest/gtest.h>

namespace {

using ks::text::Cp1252FromUnicode;
using ks::text::Cp1252ToUnicode;

TEST(Cp1252, BytesAsWindowsConvertsThem) {
    struct Case {
        unsigned char byte;
        char16_t unit;
    };
    const Case cases[] = {
        {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC},  // euro sign
        {0x81, 0x0081},  // no character: the control of the same value
        {0x8A, 0x0160}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0},
        {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp1252ToUnicode(static_cast<char>(c.byte)), c.unit) << int{c.byte};
    }
}

// Passing for all 256 bytes means that no two bytes share a Unicode unit, the five without a
// character included.
TEST(Cp1252, EveryByteComesBack) {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        EXPECT_EQ(Cp1252FromUnicode(Cp1252ToUnicode(c)), c) << byte;
    }
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // U+0080 and U+008A are controls whose byte values belong to other characters: 0x80 is U+20AC
    // and 0x8A is U+0160. They therefore have no byte of their own, unlike U+0081, which comes
    // back as 0x81.
    for (char16_t unit : {u'\u0080', u'\u008A', u'\u0100', u'\u4E00', u'\uFFFD'}) {
        EXPECT_EQ(Cp1252FromUnicode(unit), '?') << int{unit};
    }
}

}  // namespace
