// Upper and lower case of cp1252 as Windows maps it, by two tables made at compile time.
#include "lib/base/text/charcase.h"

#include <array>

namespace ks::text {
namespace {

using CaseTable = std::array<unsigned char, 256>;

// Pairs outside the two runs where lower case is upper case + 0x20.
struct CasePair {
    unsigned char upper;
    unsigned char lower;
};
constexpr CasePair kOtherPairs[] = {
    {0x8A, 0x9A},  // S with caron
    {0x8C, 0x9C},  // O-E ligature
    {0x8E, 0x9E},  // Z with caron
    {0x9F, 0xFF},  // y with diaeresis
};

constexpr bool HasLowerAtPlus0x20(unsigned c) {
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

constexpr CaseTable MakeTable(bool to_upper_case) {
    CaseTable table{};
    for (unsigned c = 0; c < 256; ++c) {
        table[c] = static_cast<unsigned char>(c);
    }
    for (unsigned upper = 0; upper < 256; ++upper) {
        if (HasLowerAtPlus0x20(upper)) {
            unsigned lower = upper + 0x20;
            table[to_upper_case ? lower : upper] =
                static_cast<unsigned char>(to_upper_case ? upper : lower);
        }
    }
    for (const CasePair& pair : kOtherPairs) {
        table[to_upper_case ? pair.lower : pair.upper] = to_upper_case ? pair.upper : pair.lower;
    }
    return table;
}

constexpr CaseTable kUpper = MakeTable(true);
constexpr CaseTable kLower = MakeTable(false);

char Map(const CaseTable& table, char c) noexcept {
    return static_cast<char>(table[static_cast<unsigned char>(c)]);
}

void Map(const CaseTable& table, char* buffer, size_t length) noexcept {
    if (buffer == nullptr) {
        return;
    }
    for (size_t i = 0; i < length; ++i) {
        buffer[i] = Map(table, buffer[i]);
    }
}

}  // namespace

char ToUpper(char c) noexcept {
    return Map(kUpper, c);
}
char ToLower(char c) noexcept {
    return Map(kLower, c);
}
void ToUpper(char* buffer, size_t length) noexcept {
    Map(kUpper, buffer, length);
}
void ToLower(char* buffer, size_t length) noexcept {
    Map(kLower, buffer, length);
}

}  // namespace ks::text
