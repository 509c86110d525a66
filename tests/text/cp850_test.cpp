// The OEM code page 850 against cp1252: characters both have and characters
// one lacks.
#include "lib/base/text/cp850.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using ks::text::AnsiToOemByte;
using ks::text::OemToAnsiByte;

// One character of each kind, both ways: (OEM byte, its cp1252 byte or none).
TEST(Cp850, CharactersAndTheirCounterparts) {
    struct Case {
        unsigned char oem;
        std::optional<unsigned char> ansi;
    };
    const Case cases[] = {
        {0x00, 0x00},         {0x1F, 0x1F},         {0x41, 0x41},  // the lower half
        {0x7F, 0x7F},         {0x80, 0xC7},                        // C cedilla
        {0x81, 0xFC},         {0x8E, 0xC4},         {0x99, 0xD6},  // u, A, O umlaut
        {0x9F, 0x83},                                              // f with hook
        {0xE1, 0xDF},                                              // sharp s
        {0xD5, std::nullopt},                                      // dotless i
        {0xB0, std::nullopt}, {0xB3, std::nullopt},                // shade, box line
        {0xC5, std::nullopt}, {0xDB, std::nullopt},                // cross, full block
        {0xF2, std::nullopt}, {0xFE, std::nullopt},                // double low line, square
        {0xF0, 0xAD},         {0xFF, 0xA0},                        // soft hyphen, no-break space
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OemToAnsiByte(c.oem), c.ansi) << std::hex << int{c.oem};
        if (c.ansi) {
            EXPECT_EQ(AnsiToOemByte(*c.ansi), c.oem) << std::hex << int{c.oem};
        }
    }
    // cp1252 characters code page 850 lacks: euro sign, quotes, dashes, S
    // with caron, Y with diaeresis, and the five bytes without a character.
    for (unsigned char ansi : std::initializer_list<unsigned char>{
             0x80, 0x81, 0x84, 0x8A, 0x8D, 0x8F, 0x90, 0x91, 0x93, 0x96, 0x97, 0x99, 0x9D, 0x9F}) {
        EXPECT_EQ(AnsiToOemByte(ansi), std::nullopt) << std::hex << int{ansi};
    }
}

// What one way converts, the other brings back; counted, each side lacks 31
// characters of the other (the upper halves share 97).
TEST(Cp850, EveryCharacterWithACounterpartComesBack) {
    int oem_alone = 0;
    int ansi_alone = 0;
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        if (auto ansi = OemToAnsiByte(b)) {
            EXPECT_EQ(AnsiToOemByte(*ansi), b) << std::hex << byte;
        } else {
            ++oem_alone;
        }
        if (auto oem = AnsiToOemByte(b)) {
            EXPECT_EQ(OemToAnsiByte(*oem), b) << std::hex << byte;
        } else {
            ++ansi_alone;
        }
    }
    EXPECT_EQ(oem_alone, 31);
    EXPECT_EQ(ansi_alone, 31);
}

}  // namespace
