/*
 * Pins down the texts that ks_sprintf_s produces, with expected results written out instead of
 * taken from the C library. Most cases go through Format, which supplies the buffer and compares
 * the returned count with the text's length. The tests of small buffers call ks_sprintf_s
 * directly, because there the size is what matters. The locale test changes state of the whole
 * process and has to put it back before it ends.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "lib/base/text/text.h"

namespace {

// The formats are the cases' own literals, passed through.
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

// Formats into a roomy buffer and checks that the result counts the text.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    // The longest text made here has 1202 characters, from "%.1200f" of 1.0. A text too long for
    // the buffer would be cut and still pass the count check below, since the result counts only
    // what was written.
    char buffer[2048];
    int written = ks_sprintf_s(buffer, sizeof(buffer), format, args...);
    EXPECT_EQ(written, static_cast<int>(std::strlen(buffer))) << format;
    return buffer;
}

// The text is formatted while the table is being built, so a wrong count is reported before the
// loop compares any case.
struct FormatCase {
    std::string actual;
    const char* expected;
};

TEST(Sprintf, IntegersCharactersAndStrings) {
    const FormatCase cases[] = {
        {Format("%d|%i|%u", -12, 34, 56u), "-12|34|56"},
        {Format("%5d|%-5d|%05d", 42, 42, -42), "   42|42   |-0042"},
        {Format("%+d|% d|%+d", 5, 5, -5), "+5| 5|-5"},
        {Format("%.3d|%.0d|%5.0d|", 7, 0, 0), "007||     |"},
        {Format("%x|%X|%#x|%#X|%#x", 255u, 255u, 255u, 255u, 0u), "ff|FF|0xff|0XFF|0"},
        {Format("%o|%#o|%#o|%#.3o", 8u, 8u, 0u, 8u), "10|010|0|010"},
        {Format("%08.3d|%-08d|", 5, 5), "     005|5       |"},
        {Format("%#010x", 255u), "0x000000ff"},
        {Format("%lld|%llu", std::numeric_limits<long long>::min(), ~0ull),
         "-9223372036854775808|18446744073709551615"},
        {Format("%hhd|%hhu|%hd|%hu", 200, 200, 70000, 70000), "-56|200|4464|4464"},
        {Format("%zu|%jd|%td", SIZE_MAX, std::intmax_t{-1}, std::ptrdiff_t{-2}),
         "18446744073709551615|-1|-2"},
        {Format("%*d|%-*d|%.*d", 4, 1, 3, 2, 3, 3), "   1|2  |003"},
        {Format("%*d|", -4, 1), "1   |"},
        {Format("%s|%.2s|%5s|%-5s|%.0s|", "abc", "abc", "abc", "abc", "abc"),
         "abc|ab|  abc|abc  ||"},
        {Format("%s", static_cast<const char*>(nullptr)), "(null)"},
        {Format("%c%c|%3c|%-3c|", 'a', '\xE9', 'x', 'y'), "a\xE9|  x|y  |"},
        {Format("%ls|%lc", L"w\u00E9\u20AC", static_cast<wint_t>(L'z')), "w\xE9?|z"},
        {Format("100%%"), "100%"},
        {Format("%p", reinterpret_cast<void*>(0x1234)), "0x1234"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(Sprintf, FloatingPointNumbersAreTheSameEverywhere) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Rounding works on the exact binary value: 2.675 is stored slightly below that number and
    // gives 2.67, while 2.5 is a true tie and goes to the even 2. Zero padding of "%010a" goes
    // between "0x" and the digits, but infinity is padded with blanks even under the 0 flag.
    const FormatCase cases[] = {
        {Format("%f|%.2f|%.0f", 1.5, 2.675, 0.5), "1.500000|2.67|0"},
        {Format("%.0f|%.0f|%.1f", 1.5, 2.5, 0.25),
         "2|2|0.2"},  // ties of exact binary values to even
        {Format("%e|%E", 1234.5, 1234.5), "1.234500e+03|1.234500E+03"},
        {Format("%.18e", 0.1), "1.000000000000000056e-01"},
        {Format("%.3e|%e", 1e-310, 1e100), "1.000e-310|1.000000e+100"},
        {Format("%G|%g|%g|%g", 1234567.0, 0.0001, 0.00001, 100000.0),
         "1.23457E+06|0.0001|1e-05|100000"},
        {Format("%g|%g|%g|%.3g", 1e6, 0.0, 123.456, 0.0001234), "1e+06|0|123.456|0.000123"},
        {Format("%#g|%#.0f|%#.0e|%#.3g", 1.0, 1.0, 3.0, 100.0), "1.00000|1.|3.e+00|100."},
        // Rounded up to the next power of ten, # keeps the zeros (glibc drops them).
        {Format("%#g|%g", 999999.5, 999999.5), "1.00000e+06|1e+06"},
        {Format("%08.2f|%-8.2f|%+.1f|% .1f", -3.5, -3.5, 0.25, 2.0), "-0003.50|-3.50   |+0.2| 2.0"},
        {Format("%f|%g", -0.0, -0.0), "-0.000000|-0"},
        {Format("%f|%F|%e|%5.1f|%-5g|%05f", inf, -inf, nan, inf, nan, inf),
         "inf|-INF|nan|  inf|nan  |  inf"},
        {Format("%a|%A|%.2a|%a", 1.0, 0.5, 1.0, -3.0), "0x1p+0|0X1P-1|0x1.00p+0|-0x1.8p+1"},
        {Format("%010a", 1.0), "0x00001p+0"},
        {Format("%Lf|%Lg", 1.25L, 1e20L), "1.250000|1e+20"},
        {Format("%.20f", 1.0 / 3.0), "0.33333333333333331483"},
        {Format("%.17g|%.17g", 0.1, 1e23), "0.10000000000000001|9.9999999999999992e+22"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(Sprintf, PrecisionsBeyondTheDigitsOfADoubleArePaddedWithZeros) {
    std::string fixed = Format("%.1200f", 1.0);
    EXPECT_EQ(fixed, "1." + std::string(1200, '0'));
    std::string scientific = Format("%.900E", 2.0);
    EXPECT_EQ(scientific, "2." + std::string(900, '0') + "E+00");
    // 1.875 is 1 + 14/16, so a single hexadecimal digit, e, is followed by 809 zeros to reach the
    // precision of 810.
    std::string hex = Format("%.810a", 1.875);  // 1.e in hexadecimal
    EXPECT_EQ(hex, "0x1.e" + std::string(809, '0') + "p+0");
    std::string tiny = Format("%.1100f", 4.9406564584124654e-324);  // 2^-1074, all its digits
    // The value is about 4.94e-324, so 323 zeros follow the point before the first digit, 4. With
    // "0." that makes 326 characters.
    EXPECT_EQ(tiny.substr(0, 326), "0." + std::string(323, '0') + "4");
    EXPECT_EQ(tiny.size(), 1102u);
    // Decimal n stands at index n + 1, behind "0.". The expansion of 2^-1074 ends exactly at
    // decimal 1074 with a 5, leaving 26 zeros of padding.
    EXPECT_EQ(tiny.substr(1 + 1074), "5" + std::string(1100 - 1074, '0'));  // the 1074th decimal
}

TEST(Sprintf, NeverWritesMoreThanSizeLessOne) {
    struct Case {
        int size;
        const char* expected;
    };
    // The size includes the terminating NUL, so size 7 leaves room for the six characters "hello
    // ". The whole text has 16 characters and fits only in the last case.
    const Case cases[] = {{1, ""}, {2, "h"}, {6, "hello"}, {7, "hello "}, {64, "hello 12345 3.50"}};
    for (const Case& c : cases) {
        char buffer[64];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        int written = ks_sprintf_s(buffer, c.size, "%s %d %.2f", "hello", 12345, 3.5);
        EXPECT_EQ(written, static_cast<int>(std::strlen(c.expected)));
        EXPECT_STREQ(buffer, c.expected);
        // At size 64 the buffer has no byte behind the size to look at.
        if (c.size < 64) {
            EXPECT_EQ(buffer[c.size], '#') << "nothing beyond the size";
        }
    }
    char buffer[16] = "untouched";
    // With a size of zero or less not even a NUL is written, so the old text must survive both
    // calls.
    EXPECT_EQ(ks_sprintf_s(buffer, 0, "%s", "x"), 0);
    EXPECT_EQ(ks_sprintf_s(buffer, -1, "%s", "x"), 0);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(ks_sprintf_s(nullptr, 16, "%s", "x"), 0);
    // A single directive far wider than the buffer is cut in the middle. The result is the 9
    // characters written, where snprintf would return 1000.
    EXPECT_EQ(ks_sprintf_s(buffer, 10, "%1000d", 1), 9);
    EXPECT_STREQ(buffer, "         ");
    EXPECT_EQ(ks_sprintf_s(buffer, 10, "%.1200f", 1.0), 9);
    EXPECT_STREQ(buffer, "1.0000000");
}

TEST(Sprintf, OddDirectivesAreHarmless) {
    int count = 7;
    EXPECT_EQ(Format("ab%ncd", &count), "abcd");
    EXPECT_EQ(count, 7) << "%n writes nothing";
    // A directive that is not known is copied as it stands, and so is a lone % at the end of the
    // format.
    const char* unknown = "%y|%5k|end%";  // not a literal: the compiler would object
    EXPECT_EQ(Format(unknown, 1), "%y|%5k|end%");
}

// A host program may switch the C library to a locale with a decimal comma;
// the library's numbers keep their point.
TEST(Sprintf, NumbersIgnoreTheProcessLocale) {
    // Locale names differ between systems, so several spellings are tried until one yields a
    // comma.
    const char* names[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE",       "German_Germany.1252",
                           "German",      "de-DE",      "fr_FR.UTF-8", "French"};
    // Kept as a copy, because a later setlocale call may overwrite the string that the pointer
    // refers to.
    std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    bool comma = false;
    for (const char* name : names) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr &&
            std::strcmp(std::localeconv()->decimal_point, ",") == 0) {
            comma = true;
            break;
        }
    }
    if (!comma) {
        // A name may have been accepted without having a comma, so the locale can have changed
        // even on this path.
        std::setlocale(LC_NUMERIC, previous.c_str());
        GTEST_SKIP() << "no locale with a decimal comma on this machine";
    }
    std::string text = Format("%.2f|%g|%e", 1.5, 0.25, 2.0);
    // Restored only after the text is made, since the comma must be in force while formatting.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(text, "1.50|0.25|2.000000e+00");
}

}  // namespace
