// Exact decimals: parsed from text and made from integers and doubles, rounded, bounded, formatted.
#include "lib/cobol/decimal.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace ks::cobol {

namespace {

// Keeps a number as a sign, a run of digit characters and a power of ten, so that decimal input is
// held exactly or refused. Text, integers and doubles all come in through AppendDigit, which
// stores no leading zeros. RoundToInteger then turns a value into an integer at a given scale with
// exponent 0, the form that IntegerMagnitude, IntegerValue and FormatScaled demand. ScaledDouble
// goes back to binary and also takes other exponents.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Appends one digit read from text; `fraction` digits lower the exponent.
bool AppendDigit(Decimal& value, char digit, bool fraction) {
    if (fraction) {
        // With the digits full, a further fraction zero changes nothing, so it must not lower the
        // exponent either.
        if (digit == '0' && value.count == kMaxDigits) {
            return true;
        }
        --value.exponent;
    }
    // Leading zeros are not stored, yet the exponent has already moved: 0.05 becomes digit 5 with
    // exponent -2.
    if (value.count == 0 && digit == '0') {
        return true;
    }
    if (value.count == kMaxDigits) {
        // A whole-number zero can still be kept by raising the exponent; another digit would be
        // lost, so the value is refused.
        if (digit != '0' || fraction) {
            return false;
        }
        ++value.exponent;
        return true;
    }
    value.digits[static_cast<size_t>(value.count++)] = digit;
    return true;
}

// Adds one to the magnitude of the first `count` digits.
bool Increment(Decimal& value) {
    // Carries from the right: 129 becomes 130, and 999 becomes 000 and then 1000 by the shift
    // below. An empty run becomes 1. On false the digits are already zeroed, so the value is of no
    // further use.
    for (int i = value.count - 1; i >= 0; --i) {
        char& digit = value.digits[static_cast<size_t>(i)];
        if (digit != '9') {
            ++digit;
            return true;
        }
        digit = '0';
    }
    if (value.count == kMaxDigits) {
        return false;
    }
    for (int i = value.count; i > 0; --i) {
        value.digits[static_cast<size_t>(i)] = value.digits[static_cast<size_t>(i - 1)];
    }
    value.digits[0] = '1';
    ++value.count;
    return true;
}

}  // namespace

ConvertStatus ParseDecimal(std::string_view text, Decimal& out) {
    out = Decimal{};
    size_t pos = 0;
    auto skip_blanks = [&] {
        while (pos < text.size() && text[pos] == ' ') {
            ++pos;
        }
    };
    skip_blanks();
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
        negative = text[pos++] == '-';
    }
    bool any_digit = false;
    bool fraction = false;
    bool fits = true;
    for (; pos < text.size(); ++pos) {
        char c = text[pos];
        if (IsDigit(c)) {
            any_digit = true;
            // The digit is appended before fits is consulted, and one failure keeps fits false for
            // the rest of the text.
            fits = AppendDigit(out, c, fraction) && fits;
        } else if (c == '.' && !fraction) {
            fraction = true;
        } else {
            break;
        }
    }
    // ".5" and "5." pass, a lone "." or sign does not.
    if (!any_digit) {
        return ConvertStatus::kInvalidCharacter;
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool negative_exponent = false;
        if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) {
            negative_exponent = text[pos++] == '-';
        }
        if (pos == text.size() || !IsDigit(text[pos])) {
            return ConvertStatus::kInvalidCharacter;
        }
        int exponent = 0;
        for (; pos < text.size() && IsDigit(text[pos]); ++pos) {
            // The cap holds the sum within int however many exponent digits follow.
            exponent = std::min(exponent * 10 + (text[pos] - '0'), 100000);
        }
        out.exponent += negative_exponent ? -exponent : exponent;
    }
    skip_blanks();
    if (pos != text.size()) {
        return ConvertStatus::kInvalidCharacter;
    }
    // Reported only after the whole text was checked, so malformed text is kInvalidCharacter even
    // when it also has too many digits.
    if (!fits) {
        return ConvertStatus::kOutOfRange;
    }
    // Zero has one form: "-0.00" gives no sign and exponent 0.
    if (out.is_zero()) {
        out.exponent = 0;
    } else {
        out.negative = negative;
    }
    return ConvertStatus::kOk;
}

Decimal DecimalOfMagnitude(std::uint64_t magnitude, bool negative) {
    Decimal value;
    char text[24];
    auto end = std::to_chars(text, text + sizeof text, magnitude).ptr;
    for (char* c = text; c < end; ++c) {
        AppendDigit(value, *c, false);
    }
    value.negative = negative && !value.is_zero();
    return value;
}

Decimal DecimalOfInteger(std::int64_t value) {
    // Negated as unsigned, since the lowest int64 has no positive counterpart; it gives 2^63.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    return DecimalOfMagnitude(magnitude, value < 0);
}

ConvertStatus DecimalOfDouble(double value, Decimal& out) {
    // Refuses NaN, the only value unequal to itself, and both infinities.
    if (value != value || value > std::numeric_limits<double>::max() ||
        value < -std::numeric_limits<double>::max()) {
        return ConvertStatus::kOutOfRange;
    }
    char text[64];
    // Writes the shortest text that reads back as the same double, so 0.1 becomes digit 1 with
    // exponent -1 and not its long binary expansion.
    auto result = std::to_chars(text, text + sizeof text, value);
    return ParseDecimal(std::string_view(text, static_cast<size_t>(result.ptr - text)), out);
}

// Multiplies by ten to the power of scale and rounds to an integer. 12.345 at scale 2 has the
// digits 12345 and a combined exponent of -1; four digits stay and the dropped 5 is a half, giving
// 1235, while -12.345 gives -1234.
ConvertStatus RoundToInteger(Decimal& value, int scale) {
    if (scale < 0 || scale > kMaxScale) {
        return ConvertStatus::kOutOfRange;
    }
    if (value.is_zero()) {
        value.exponent = 0;
        return ConvertStatus::kOk;
    }
    int exponent = value.exponent + scale;
    if (exponent >= 0) {
        // Checked before the padding, which would otherwise write past the digits: 5 at scale 2
        // becomes 500.
        if (value.count + exponent > kMaxDigits) {
            return ConvertStatus::kOutOfRange;
        }
        for (int i = 0; i < exponent; ++i) {
            value.digits[static_cast<size_t>(value.count++)] = '0';
        }
        value.exponent = 0;
        return ConvertStatus::kOk;
    }
    // The number of digits left of the rounding point. At 0 the first digit is the tenths, as in
    // 0.7; below 0 the value is under a tenth and rounds to zero.
    int keep = value.count + exponent;
    // Where the dropped digits lie against one half: below, at or above.
    int against_half = -1;
    if (keep >= 0) {
        char first = value.digits[static_cast<size_t>(keep)];
        against_half = first < '5' ? -1 : first > '5' ? 1 : 0;
        // A leading 5 is exactly a half only if nothing but zeros follows.
        for (int i = keep + 1; against_half == 0 && i < value.count; ++i) {
            against_half = value.digits[static_cast<size_t>(i)] != '0' ? 1 : 0;
        }
    }
    value.count = std::max(keep, 0);
    value.exponent = 0;
    // floor(x + 0.5): a half rounds a positive value up, a negative one down
    // in magnitude.
    bool up = against_half > 0 || (against_half == 0 && !value.negative);
    if (up && !Increment(value)) {
        return ConvertStatus::kOutOfRange;
    }
    // A small negative value such as -0.5 at scale 0 ends as zero and must lose its sign.
    if (value.is_zero()) {
        value.negative = false;
    }
    return ConvertStatus::kOk;
}

ConvertStatus IntegerMagnitude(const Decimal& integer, std::uint64_t& out) {
    out = 0;
    // The largest 64-bit magnitude has 20 digits, so a longer run cannot fit.
    if (integer.exponent != 0 || integer.count > 20) {
        return ConvertStatus::kOutOfRange;
    }
    for (int i = 0; i < integer.count; ++i) {
        auto digit = static_cast<std::uint64_t>(integer.digits[static_cast<size_t>(i)] - '0');
        // Tests before multiplying, so out never wraps. For 18446744073709551616 the last step
        // compares 1844674407370955161 with 1844674407370955160 and refuses; a final 5 would pass.
        if (out > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return ConvertStatus::kOutOfRange;
        }
        out = out * 10 + digit;
    }
    return ConvertStatus::kOk;
}

ConvertStatus IntegerValue(const Decimal& integer, std::int64_t minimum, std::int64_t maximum,
                           std::int64_t& out) {
    std::uint64_t magnitude = 0;
    if (IntegerMagnitude(integer, magnitude) != ConvertStatus::kOk) {
        return ConvertStatus::kOutOfRange;
    }
    if (integer.negative) {
        // Unsigned negation gives the largest magnitude allowed: 128 for a minimum of -128, and 0
        // for a minimum of 0, which refuses negative values.
        if (magnitude > 0 - static_cast<std::uint64_t>(minimum)) {
            return ConvertStatus::kOutOfRange;
        }
        out = static_cast<std::int64_t>(0 - magnitude);
    } else {
        // The cast needs a maximum of zero or more.
        if (magnitude > static_cast<std::uint64_t>(maximum)) {
            return ConvertStatus::kOutOfRange;
        }
        out = static_cast<std::int64_t>(magnitude);
    }
    // Catches values under a minimum above zero; out has been written by then.
    return out < minimum ? ConvertStatus::kOutOfRange : ConvertStatus::kOk;
}

// Returns the length written, without a terminator, or 0 when the scale or exponent is not
// accepted. 12500 at scale 3 gives "12.5", and 5 at scale 3 gives "0.005".
int FormatScaled(const Decimal& integer, int scale, char* out) {
    if (scale < 0 || scale > kMaxScale || integer.exponent != 0) {
        return 0;
    }
    int length = 0;
    if (integer.negative) {
        out[length++] = '-';
    }
    int whole = integer.count - scale;
    if (whole <= 0) {
        out[length++] = '0';
    }
    for (int i = 0; i < whole; ++i) {
        out[length++] = integer.digits[static_cast<size_t>(i)];
    }
    // The fraction without its trailing zeros.
    int last = integer.count;
    // Stops at the decimal point, so the zeros of a whole number such as 100 at scale 0 stay.
    while (last > std::max(whole, 0) && integer.digits[static_cast<size_t>(last - 1)] == '0') {
        --last;
    }
    if (last > std::max(whole, 0)) {
        out[length++] = '.';
        // A negative whole is the number of zeros missing between the point and the first digit:
        // two for 5 at scale 3.
        for (int i = whole; i < 0; ++i) {
            out[length++] = '0';
        }
        for (int i = std::max(whole, 0); i < last; ++i) {
            out[length++] = integer.digits[static_cast<size_t>(i)];
        }
    }
    return length;
}

bool ScaledDouble(const Decimal& integer, int scale, double& out) {
    if (integer.is_zero()) {
        out = 0;
        return true;
    }
    char text[kMaxDigits + 16];
    int length = 0;
    if (integer.negative) {
        text[length++] = '-';
    }
    for (int i = 0; i < integer.count; ++i) {
        text[length++] = integer.digits[static_cast<size_t>(i)];
    }
    text[length++] = 'e';
    // Putting the scale into the exponent leaves a single rounding, in from_chars; 12345 at scale
    // 2 is read as "12345e-2".
    auto end = std::to_chars(text + length, text + sizeof text, integer.exponent - scale).ptr;
    auto result = std::from_chars(text, end, out);
    // False when the number is beyond the range of a double; out then keeps its former value.
    return result.ec == std::errc{};
}

}  // namespace ks::cobol
