// The formatter against the C library of this platform, which follows the C
// standard in the "C" locale. One known slip of glibc is left out: "%#g" of a
// value that rounds up to a power of ten (999999.5) loses the zeros that #
// keeps; format_test.cpp holds that case.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "lib/base/text/text.h"

namespace {

// Crosses twelve flag sets, four widths and seven precisions, so each conversion letter yields 336
// directives, such as "[%+8.3f]". The brackets show where padding begins and ends, and check that
// plain text around a directive is copied.
std::vector<std::string> Directives(const std::string& conversions) {
    const char* flags[] = {"", "-", "+", " ", "#", "0", "-+", "+0", " 0", "#0", "-#", "+#0"};
    const char* widths[] = {"", "1", "8", "25"};
    const char* precisions[] = {"", ".", ".0", ".1", ".3", ".10", ".17"};
    std::vector<std::string> result;
    for (const char* flag : flags) {
        for (const char* width : widths) {
            for (const char* precision : precisions) {
                for (char conversion : conversions) {
                    result.push_back(std::string("[%") + flag + width + precision + conversion +
                                     "]");
                }
            }
        }
    }
    return result;
}

// Both formatters take the value through variable arguments, so T must be the type that the
// conversions in the formats expect.
template <typename T>
void ExpectSameAsC(const std::vector<std::string>& formats, const std::vector<T>& values) {
    int differences = 0;
    for (const std::string& format : formats) {
        for (T value : values) {
            // The longest text is the largest double under "%+.17f": 309 digits, point, 17
            // decimals, sign and brackets make 330 characters. The text has to fit, as snprintf
            // returns the uncut length and ks_sprintf_s the length written.
            char expected[512];
            char actual[512];
            int expected_size = std::snprintf(expected, sizeof(expected), format.c_str(), value);
            int actual_size = ks_sprintf_s(actual, sizeof(actual), format.c_str(), value);
            if (std::string(actual) != expected || actual_size != expected_size) {
                ADD_FAILURE() << format << " of " << value << ": '" << actual << "', C gives '"
                              << expected << "'";
                // Twenty reports are enough to show a pattern. The return ends this call only, so
                // a test's later calls still run.
                if (++differences == 20) {
                    return;
                }
            }
        }
    }
}

TEST(SprintfAgainstC, FloatingPoint) {
    const double inf = std::numeric_limits<double>::infinity();
    // 9.9999999e-5 rounds up to 0.0001 at six digits, where %g changes from an exponent to plain
    // decimals.
    const std::vector<double> values = {
        0.0,
        -0.0,
        1.0,
        -1.5,
        0.1,
        123.456,
        1e-5,
        1e-4,
        9.9999999e-5,
        99999.95,
        1e15,
        0.5,
        2.5,
        1e21,
        123456789.0,
        3.0e-7,
        -7.25e12,
        1.7976931348623157e308,
        2.2250738585072014e-308,
        4.9406564584124654e-324,
        inf,
        -inf,
        std::nan(""),
    };
    ExpectSameAsC(Directives("fFeEgGaA"), values);
}

TEST(SprintfAgainstC, Integers) {
    const std::vector<int> ints = {0, 1, -1, 42, -42, 255, 65536, 2147483647, -2147483647 - 1};
    ExpectSameAsC(Directives("dioxXu"), ints);
    const std::vector<long long> longs = {0, -1, 1234567890123LL,
                                          std::numeric_limits<long long>::min()};
    std::vector<std::string> long_formats;
    for (const std::string& format : Directives("dxo")) {
        // The last two characters are the conversion and the bracket, so "[%08d]" becomes
        // "[%08lld]".
        long_formats.push_back(format.substr(0, format.size() - 2) + "ll" +
                               format.substr(format.size() - 2));
    }
    ExpectSameAsC(long_formats, longs);
}

TEST(SprintfAgainstC, Strings) {
    std::vector<std::string> formats;
    for (const char* format : {"%s", "%10s", "%-10s|", "%.2s", "%8.3s", "%-8.0s|", "%.10s"}) {
        formats.push_back(format);
    }
    // T is named because it cannot be deduced from a braced list.
    ExpectSameAsC<const char*>(formats, {"", "abc", "a longer text"});
}

}  // namespace
