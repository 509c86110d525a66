// Code page 850 against cp1252, byte by byte through Unicode, none where one lacks a character.
#include "lib/base/text/cp850.h"

#include <array>
#include <cstdint>

#include "lib/base/text/cp1252.h"

namespace ks::text {
namespace {

// The characters of bytes 0x80-0xFF of code page 850, as the code page's
// published mapping to Unicode gives them.
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // 0xB0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // 0xC8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // 0xD0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // 0xD8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // 0xE0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // 0xE8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // 0xF0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

constexpr std::int16_t kNone = -1;

struct Tables {
    std::array<std::int16_t, 256> oem_to_ansi;
    std::array<std::int16_t, 256> ansi_to_oem;
};

const Tables& Mapping() {
    static const Tables tables = [] {
        Tables built{};
        built.oem_to_ansi.fill(kNone);
        built.ansi_to_oem.fill(kNone);
        for (unsigned oem = 0; oem < 256; ++oem) {
            const char16_t unit = oem < 0x80 ? static_cast<char16_t>(oem) : kUpperHalf[oem - 0x80];
            const char ansi = Cp1252FromUnicode(unit);
            if (Cp1252ToUnicode(ansi) != unit) {
                continue;  // cp1252 lacks it ('?' stood in)
            }
            const auto byte = static_cast<unsigned char>(ansi);
            built.oem_to_ansi[oem] = byte;
            built.ansi_to_oem[byte] = static_cast<std::int16_t>(oem);
        }
        return built;
    }();
    return tables;
}

std::optional<unsigned char> Look(const std::array<std::int16_t, 256>& table, unsigned char byte) {
    const std::int16_t found = table[byte];
    if (found == kNone) {
        return std::nullopt;
    }
    return static_cast<unsigned char>(found);
}

}  // namespace

std::optional<unsigned char> OemToAnsiByte(unsigned char oem) noexcept {
    return Look(Mapping().oem_to_ansi, oem);
}

std::optional<unsigned char> AnsiToOemByte(unsigned char ansi) noexcept {
    return Look(Mapping().ansi_to_oem, ansi);
}

}  // namespace ks::text
