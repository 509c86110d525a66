// SQL_NUMERIC_STRUCT filled from doubles, integers and exact numbers, and read as decimal text.
#include "brisant/driver/convert/numericstruct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace ks::driver::convert {

namespace {

// Builds the 16-byte little-endian magnitude and separate sign of SQL_NUMERIC_STRUCT from a
// double, a 64-bit integer or a scaled integer, and prints such a structure as decimal text. The
// three builders begin with Clear, so bytes they do not reach are zero and a refused number leaves
// a zero magnitude behind. Sign and magnitude are handled apart throughout, which makes rounding
// symmetric around zero.
constexpr std::size_t kMagnitude = SQL_MAX_NUMERIC_LEN;

void Clear(SQL_NUMERIC_STRUCT& numeric, SQLCHAR precision, SQLSCHAR scale) {
    std::memset(&numeric, 0, sizeof numeric);
    numeric.precision = precision;
    numeric.scale = scale;
    numeric.sign = 1;
}

}  // namespace

bool NumericFromDouble(double value, SQLCHAR precision, SQLSCHAR scale,
                       SQL_NUMERIC_STRUCT& numeric) {
    Clear(numeric, precision, scale);
    // Rounding the absolute value sends halves away from zero: -1.25 at scale 1 gives floor(12.5 +
    // 0.5) = 13, read as -1.3.
    double magnitude = std::floor(std::fabs(value) * std::pow(10.0, scale) + 0.5);
    // 2^128: the first magnitude the 16 bytes cannot hold.
    if (!std::isfinite(magnitude) || magnitude >= std::ldexp(1.0, 128)) {
        return false;
    }
    // A negative value that rounds to nothing, such as -0.001 at scale 2, is stored as plain zero.
    numeric.sign = value < 0 && magnitude != 0 ? 0 : 1;
    // Division by 256 and the remainder are exact on doubles of this size.
    for (std::size_t i = 0; i < kMagnitude && magnitude > 0; ++i) {
        numeric.val[i] = static_cast<SQLCHAR>(std::fmod(magnitude, 256.0));
        magnitude = std::floor(magnitude / 256.0);
    }
    return true;
}

void NumericFromInteger(std::int64_t value, SQLCHAR precision, SQL_NUMERIC_STRUCT& numeric) {
    Clear(numeric, precision, 0);
    numeric.sign = value < 0 ? 0 : 1;
    // Negating in unsigned arithmetic also works for the smallest 64-bit integer, whose magnitude
    // 2^63 has no signed counterpart.
    std::uint64_t magnitude =
        value < 0 ? ~static_cast<std::uint64_t>(value) + 1 : static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < sizeof magnitude; ++i) {
        numeric.val[i] = static_cast<SQLCHAR>(magnitude & 0xFF);
        magnitude >>= 8;
    }
}

bool NumericFromExact(std::int64_t unscaled, int from_scale, SQLCHAR precision, SQLSCHAR scale,
                      SQL_NUMERIC_STRUCT& numeric) {
    Clear(numeric, precision, scale);
    unsigned __int128 magnitude = unscaled < 0 ? 0 - static_cast<std::uint64_t>(unscaled)
                                               : static_cast<std::uint64_t>(unscaled);
    // 10^38 is the largest power of ten below 2^128.
    constexpr int kMostShift = 38;
    const int shift = scale - from_scale;
    // Such a shift takes any nonzero magnitude past 2^128, so only zero fits.
    if (shift > kMostShift) {
        return magnitude == 0;
    }
    for (int i = 0; i < shift; ++i) {
        // Tested before multiplying, since unsigned overflow would wrap silently.
        if (magnitude > ~static_cast<unsigned __int128>(0) / 10) {
            return false;
        }
        magnitude *= 10;
    }
    // Only the last digit removed decides the rounding. 1249 going from scale 3 to 1 becomes 124,
    // then 12; rounding at each step would wrongly give 125, then 13.
    for (int i = shift; i < 0 && magnitude != 0; ++i) {
        const bool half = magnitude % 10 >= 5;
        magnitude = magnitude / 10 + (half && i == -1 ? 1 : 0);
    }
    numeric.sign = unscaled < 0 && magnitude != 0 ? 0 : 1;
    for (std::size_t i = 0; i < kMagnitude; ++i) {
        numeric.val[i] = static_cast<SQLCHAR>(magnitude & 0xFF);
        magnitude >>= 8;
    }
    return true;
}

std::string NumericText(const SQL_NUMERIC_STRUCT& numeric, int scale) {
    // Long division of the magnitude by 10, digit by digit.
    std::array<unsigned, kMagnitude> bytes{};
    std::copy(std::begin(numeric.val), std::end(numeric.val), bytes.begin());
    std::string digits;
    // Starting as true makes a zero magnitude still yield one digit, "0".
    bool nonzero = true;
    while (nonzero) {
        unsigned remainder = 0;
        nonzero = false;
        // Runs from the most significant byte down. The remainder is at most 9, so current is at
        // most 2559 and each quotient fits a byte again.
        for (std::size_t i = kMagnitude; i-- > 0;) {
            const unsigned current = remainder * 256 + bytes[i];
            bytes[i] = current / 10;
            remainder = current % 10;
            nonzero = nonzero || bytes[i] != 0;
        }
        digits.insert(digits.begin(), static_cast<char>('0' + remainder));
    }
    if (scale > 0) {
        // Zeros are added until one digit stands before the point: 5 at scale 2 becomes "005",
        // then "0.05".
        if (digits.size() <= static_cast<std::size_t>(scale)) {
            digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - static_cast<std::size_t>(scale), 1, '.');
    } else if (scale < 0 && digits != "0") {
        digits.append(static_cast<std::size_t>(-scale), '0');
    }
    if (numeric.sign == 0 && digits.find_first_not_of("0.") != std::string::npos) {
        digits.insert(digits.begin(), '-');
    }
    return digits;
}

}  // namespace ks::driver::convert
