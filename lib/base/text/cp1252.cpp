// cp1252 to Unicode and back: the characters of bytes 0x80-0x9F.
#include "lib/base/text/cp1252.h"

namespace ks::text {
namespace {

constexpr unsigned kFirstSpecial = 0x80;
constexpr unsigned kSpecials = 32;

// The characters of bytes 0x80-0x9F.
constexpr char16_t kSpecial[kSpecials] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsSpecial(unsigned code) noexcept {
    return code >= kFirstSpecial && code < kFirstSpecial + kSpecials;
}

}  // namespace

// A plain char may be signed, so the byte is made unsigned before it serves as an index: 0x80
// reads entry 0 and gives 0x20AC, while 0xE9 stays 0xE9.
char16_t Cp1252ToUnicode(char c) noexcept {
    const auto byte = static_cast<unsigned char>(c);
    return IsSpecial(byte) ? kSpecial[byte - kFirstSpecial] : byte;
}

// Searches the table backwards for what is not its own byte: 0x2019 is entry 18, so it gives 0x92.
// 0x81 is in the table and maps to itself; 0x80 is not and gives '?'.
char Cp1252FromUnicode(char16_t unit) noexcept {
    if (unit <= 0xFF && !IsSpecial(unit)) {
        return static_cast<char>(unit);
    }
    for (unsigned i = 0; i < kSpecials; ++i) {
        if (kSpecial[i] == unit) {
            return static_cast<char>(kFirstSpecial + i);
        }
    }
    return '?';
}

}  // namespace ks::text
