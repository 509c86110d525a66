/*
 * Checks ks_ebc2asc and ks_asc2ebc, which convert a buffer in place for a given number of bytes.
 * Two helpers narrow them to one byte, so that the tests can look up table entries and chain both
 * directions. The tables are not inverses of each other, and the round-trip test names the exact
 * codes that get lost each way.
 */
#include "lib/base/text/ebcdic.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace std::string_literals;

unsigned char EbcdicToAscii(unsigned char byte) {
    ks_ebc2asc(&byte, 1);
    return byte;
}

unsigned char AsciiToEbcdic(unsigned char byte) {
    ks_asc2ebc(&byte, 1);
    return byte;
}

TEST(Ebcdic, ConvertsTextBothWays) {
    std::string text = "\xc1\xc2\xf1\x40";
    ks_ebc2asc(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(text, "AB1 ");
    ks_asc2ebc(text.data(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(text, "\xc1\xc2\xf1\x40");
}

struct Entry {
    unsigned char from;
    unsigned char to;
};

TEST(Ebcdic, TablesHoldTheirEntries) {
    const Entry to_ascii[] = {
        {0x00, 0x00}, {0x04, 0xEC}, {0x25, 0x0A}, {0x4A, 0x8E}, {0x4B, 0x2E}, {0x5A, 0x9A},
        {0x6A, 0x94}, {0x7C, 0xF5}, {0x81, 0x61}, {0xA9, 0x7A}, {0xC0, 0x84}, {0xD0, 0x81},
        {0xE0, 0x99}, {0xE9, 0x5A}, {0xF0, 0x30}, {0xFC, 0x9A}, {0xFF, 0xFF},
    };
    for (const Entry& e : to_ascii) {
        EXPECT_EQ(EbcdicToAscii(e.from), e.to) << std::hex << int{e.from};
    }
    // Two ASCII codes may lead to one EBCDIC code: 0x7E and 0xE1 both give 0xA1.
    const Entry to_ebcdic[] = {
        {0x00, 0x00}, {0x0A, 0x25}, {0x20, 0x40}, {0x40, 0x7C}, {0x5C, 0xE0},
        {0x7B, 0xC0}, {0x7E, 0xA1}, {0x7F, 0x07}, {0x81, 0xD0}, {0x84, 0xC0},
        {0x8E, 0x4A}, {0xB3, 0x4F}, {0xE1, 0xA1}, {0xF5, 0x7C}, {0xFF, 0xFF},
    };
    for (const Entry& e : to_ebcdic) {
        EXPECT_EQ(AsciiToEbcdic(e.from), e.to) << std::hex << int{e.from};
    }
}

// Eight pairs of EBCDIC codes share an ASCII code; one code of each pair
// comes back as the other, and the eight ASCII codes that no EBCDIC code
// gives do not survive the way out and back either.
TEST(Ebcdic, RoundTripsAllButTheCodesThatShareAnAsciiCode) {
    std::set<int> ebcdic_lost;
    std::set<int> ascii_lost;
    for (int byte = 0; byte < 256; ++byte) {
        auto code = static_cast<unsigned char>(byte);
        // For example 0xFC gives ASCII 0x9A, which goes back to 0x5A, so 0xFC is lost while 0x5A
        // survives. The partner must give the same ASCII code, or the loss would be a wrong entry
        // and not a shared one.
        if (AsciiToEbcdic(EbcdicToAscii(code)) != code) {
            ebcdic_lost.insert(byte);
            unsigned char partner = AsciiToEbcdic(EbcdicToAscii(code));
            EXPECT_EQ(EbcdicToAscii(partner), EbcdicToAscii(code)) << std::hex << byte;
        }
        // '@' (0x40) shows the loss on this side: it becomes 0x7C, which reads back as 0xF5.
        if (EbcdicToAscii(AsciiToEbcdic(code)) != code) {
            ascii_lost.insert(byte);
        }
    }
    EXPECT_EQ(ebcdic_lost, (std::set<int>{0x43, 0x59, 0x63, 0xCC, 0xDC, 0xEB, 0xEC, 0xFC}));
    EXPECT_EQ(ascii_lost, (std::set<int>{'@', '\\', '{', '|', '}', '~', 0xB3, 0xD5}));
}

TEST(Ebcdic, ConvertsOnlyTheGivenLength) {
    std::string text = "\xc1\xc2\xc3";
    ks_ebc2asc(text.data(), 2);
    EXPECT_EQ(text, "AB\xc3");
    // Zero and negative lengths must leave the buffer alone; a negative length taken as unsigned
    // would run far past its end.
    for (int32_t length : {0, -1, -3}) {
        ks_ebc2asc(text.data(), length);
        ks_asc2ebc(text.data(), length);
    }
    EXPECT_EQ(text, "AB\xc3");
    ks_ebc2asc(nullptr, 3);
    ks_asc2ebc(nullptr, 3);
}

}  // namespace
