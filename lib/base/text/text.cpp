// Small text operations: bounded copy, formatting, numbers as text, hex digits, case, powers of ten.
#include "lib/base/text/text.h"

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <iterator>

#include "lib/base/text/charcase.h"
#include "lib/base/text/printformat.h"

// Fills caller-owned buffers and converts single characters and numbers, keeping no state between
// calls. The number writers rest on the two buffer writers: ks_ltoa_s goes through ks_sprintf_s
// and ks_ptrtoa_s through ks_strncpyz_s, so both inherit their handling of a null target or a size
// below 1. Case mapping is handed on to ks::text.
char* ks_strncpyz_s(char* Target, const char* Source, int Count) {
    if (Target == nullptr || Count < 1) {
        return Target;
    }
    auto places = static_cast<std::size_t>(Count - 1);
    // The search stops after `places` characters, so a longer Source needs no NUL within them.
    std::size_t length = Source != nullptr ? strnlen(Source, places) : 0;
    // memmove lets Source and Target overlap; the "" stands in because a null pointer is not
    // allowed even for length 0.
    std::memmove(Target, Source != nullptr ? Source : "", length);
    // With Count 5 and "ab", places is 4 and length 2, so 3 bytes are cleared, the last being the
    // terminator.
    std::memset(Target + length, 0, places - length + 1);
    return Target;
}

int ks_sprintf_s(char* String, int Size, const char* Format, ...) {
    if (String == nullptr || Size < 1) {
        return 0;
    }
    va_list args;
    va_start(args, Format);
    std::size_t written =
        ks::text::FormatInto(String, static_cast<std::size_t>(Size), Format, args);
    va_end(args);
    return static_cast<int>(written);
}

char* ks_ltoa_s(int32_t Long, char* Digits, int cDigits) {
    ks_sprintf_s(Digits, cDigits, "%" PRId32, Long);
    return Digits;
}

char* ks_ptrtoa_s(const void* Ptr, char* Digits, int cDigits) {
    // Every byte of the pointer: names built from handles must stay distinct.
    static constexpr char kHex[] = "0123456789ABCDEF";
    constexpr int kDigitCount = 2 * sizeof(std::uintptr_t);
    char text[kDigitCount + 1];
    auto value = reinterpret_cast<std::uintptr_t>(Ptr);
    // Fills from the right, lowest four bits last in the text; the fixed count keeps leading
    // zeros.
    for (int i = kDigitCount - 1; i >= 0; --i, value >>= 4) {
        text[i] = kHex[value & 0xF];
    }
    text[kDigitCount] = '\0';
    // A short buffer loses the low digits, so distinct pointers may then give equal texts.
    return ks_strncpyz_s(Digits, text, cDigits);
}

int ks_ctox_s(char Char) {
    if (Char >= '0' && Char <= '9') {
        return Char - '0';
    }
    if (Char >= 'a' && Char <= 'f') {
        return Char - 'a' + 10;
    }
    if (Char >= 'A' && Char <= 'F') {
        return Char - 'A' + 10;
    }
    return -1;
}

char ks_tolower_s(char Char) {
    return ks::text::ToLower(Char);
}

char ks_toupper_s(char Char) {
    return ks::text::ToUpper(Char);
}

void ks_tolowerbuf_s(char* Buffer, int32_t Length) {
    // A negative length would turn into a huge std::size_t.
    if (Length > 0) {
        ks::text::ToLower(Buffer, static_cast<std::size_t>(Length));
    }
}

void ks_toupperbuf_s(char* Buffer, int32_t Length) {
    if (Length > 0) {
        ks::text::ToUpper(Buffer, static_cast<std::size_t>(Length));
    }
}

double ks_pow10(double x, int y) {
    static constexpr double kPowers[] = {
        1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
        1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18,
    };
    if (y >= 0 && y < static_cast<int>(std::size(kPowers))) {
        return x * kPowers[y];
    }
    // Reached for negative y and for y above 18.
    return x * std::pow(10.0, y);
}
