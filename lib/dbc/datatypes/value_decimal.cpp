// Exact numbers: 128-bit intermediates hold every product and every sum of
// two 18-digit numbers brought to a common scale.
#include "lib/dbc/datatypes/value_decimal.h"

#include <array>
#include <cstdlib>
#include <limits>

namespace ks::dbc {

namespace {

using Wide = __int128;

// Works on a 64-bit unscaled integer and its number of fraction digits. Comparison, addition and
// subtraction first bring both numbers to the larger scale with Scaled; multiplication adds the
// scales instead. ExactOperation computes in 128 bits and lets DropDigit shed fraction digits
// until Fits accepts the result. Scales index this table unchecked, so they must stay within 0 to
// 18.
constexpr std::array<std::int64_t, 19> kPowers = {1,
                                                  10,
                                                  100,
                                                  1000,
                                                  10000,
                                                  100000,
                                                  1000000,
                                                  10000000,
                                                  100000000,
                                                  1000000000,
                                                  10000000000,
                                                  100000000000,
                                                  1000000000000,
                                                  10000000000000,
                                                  100000000000000,
                                                  1000000000000000,
                                                  10000000000000000,
                                                  100000000000000000,
                                                  1000000000000000000};

// `scale` must not be below the number's own: 1.5, held as 15 with scale 1, becomes 1500 at scale
// 3. The largest product, about 9.2e36, leaves room in 128 bits for the sum of two.
Wide Scaled(Exact number, int scale) {
    return Wide{number.unscaled} * kPowers[static_cast<std::size_t>(scale - number.scale)];
}

bool Fits(Wide unscaled) {
    return unscaled >= std::numeric_limits<std::int64_t>::min() &&
           unscaled <= std::numeric_limits<std::int64_t>::max();
}

// One fraction digit less, the half rounded away from zero.
Wide DropDigit(Wide unscaled) {
    // The remainder has the sign of the dividend, hence the two branches: -25 leaves -5 and
    // becomes -3, while -24 becomes -2.
    Wide rest = unscaled % 10;
    Wide kept = unscaled / 10;
    if (rest >= 5) {
        ++kept;
    } else if (rest <= -5) {
        --kept;
    }
    return kept;
}

}  // namespace

bool ParseExact(std::string_view text, Exact& out) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return false;
    }
    text = text.substr(first, text.find_last_not_of(' ') + 1 - first);
    bool negative = false;
    // The trimmed text has at least one character here, so front() is defined. A sign alone leaves
    // an empty text, which the test of `any` refuses.
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::uint64_t magnitude = 0;
    int digits = 0;
    int scale = 0;
    bool point = false;
    bool any = false;
    for (char c : text) {
        // A second point falls through to the digit test and is refused.
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') {
            return false;
        }
        any = true;
        scale += point ? 1 : 0;
        // Leading zeros do not count toward the 18 digits, but behind the point they have already
        // raised the scale: "0.05" gives 5 with scale 2.
        if (magnitude == 0 && c == '0') {
            continue;  // a leading zero
        }
        // Holding the magnitude below 10^18 lets the later conversion to a signed 64-bit integer
        // and its negation fit.
        if (++digits > kExactDigits) {
            return false;
        }
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (!any || scale > DBC_DECIMAL_MAX_SCALE) {
        return false;
    }
    const auto signed_magnitude = static_cast<std::int64_t>(magnitude);
    out = {negative ? -signed_magnitude : signed_magnitude, scale};
    return true;
}

int ExactDigits(Exact number) {
    // Negating in unsigned arithmetic covers the lowest 64-bit integer too, whose magnitude has 19
    // digits. The scale plays no part: 0.05 has one digit.
    std::uint64_t magnitude = number.unscaled < 0 ? 0 - static_cast<std::uint64_t>(number.unscaled)
                                                  : static_cast<std::uint64_t>(number.unscaled);
    int digits = 0;
    for (; magnitude != 0; magnitude /= 10) {
        ++digits;
    }
    return digits;
}

int CompareExact(Exact a, Exact b) {
    // At the common scale 1.5 and 1.50 both become 150 and compare equal.
    int scale = a.scale > b.scale ? a.scale : b.scale;
    Wide left = Scaled(a, scale);
    Wide right = Scaled(b, scale);
    return left < right ? -1 : (right < left ? 1 : 0);
}

std::string ExactText(Exact number) {
    bool negative = number.unscaled < 0;
    // The magnitude in unsigned arithmetic: the lowest integer has one.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(number.unscaled)
                                       : static_cast<std::uint64_t>(number.unscaled);
    std::string digits = std::to_string(magnitude);
    auto scale = static_cast<std::size_t>(number.scale);
    // Pads with zeros until one digit stands before the point: 5 with scale 3 becomes "0005", then
    // "0.005".
    if (digits.size() <= scale) {
        digits.insert(0, scale + 1 - digits.size(), '0');
    }
    if (scale > 0) {
        digits.insert(digits.size() - scale, 1, '.');
    }
    return negative ? "-" + digits : digits;
}

double ExactToDouble(Exact number) {
    // The text read back is correctly rounded, which a division is not.
    return std::strtod(ExactText(number).c_str(), nullptr);
}

std::int64_t ExactTruncated(Exact number) {
    // Integer division cuts toward zero: -12.99 gives -12.
    return number.unscaled / kPowers[static_cast<std::size_t>(number.scale)];
}

bool ExactOperation(ExactArith op, Exact a, Exact b, Exact& out) {
    Wide result = 0;
    int scale = a.scale > b.scale ? a.scale : b.scale;
    switch (op) {
        case ExactArith::kAdd:
            result = Scaled(a, scale) + Scaled(b, scale);
            break;
        case ExactArith::kSubtract:
            result = Scaled(a, scale) - Scaled(b, scale);
            break;
        case ExactArith::kMultiply:
            // Two 64-bit factors always fit 128 bits. The scales can add up to 36, so the loop
            // brings them back to 18.
            result = Wide{a.unscaled} * b.unscaled;
            scale = a.scale + b.scale;
            while (scale > DBC_DECIMAL_MAX_SCALE) {
                result = DropDigit(result);
                --scale;
            }
            break;
    }
    // Fraction digits give way before the number is refused.
    while (scale > 0 && !Fits(result)) {
        result = DropDigit(result);
        --scale;
    }
    // No fraction digits are left to give up here, so the whole part itself is too large; `out`
    // stays unwritten.
    if (!Fits(result)) {
        return false;
    }
    out = {static_cast<std::int64_t>(result), scale};
    return true;
}

void SetExactInteger(DBCVALUE* value, std::int64_t number) {
    // Tested before the narrowing: 2147483647 stays an integer, 2147483648 becomes a decimal.
    if (number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::int32_t>::max()) {
        value->type = DBC_VALUE_INTEGER;
        value->data.i = static_cast<std::int32_t>(number);
        return;
    }
    SetDecimal(value, {number, 0});
}

}  // namespace ks::dbc
