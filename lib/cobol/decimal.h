// Exact decimal numbers for the record conversions: values travel between
// fields, texts and C types as sign, digits and power of ten, so that no
// digit is lost to binary floating point on the way.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "lib/cobol/convertstatus.h"

namespace ks::cobol {

// Significant digits a value may have (COBOL numbers have at most 38), and
// the largest scale a field may have.
inline constexpr int kMaxDigits = 40;
inline constexpr int kMaxScale = 40;

// (-1)^negative × digits × 10^exponent; the digits ('0' to '9') have no
// leading zeros, and zero has none at all.
struct Decimal {
    bool negative = false;
    int count = 0;
    int exponent = 0;
    std::array<char, kMaxDigits> digits{};

    bool is_zero() const { return count == 0; }
};

// An optional sign, digits with an optional ".", an optional exponent;
// blanks around it are allowed, nothing else.
ConvertStatus ParseDecimal(std::string_view text, Decimal& out);
Decimal DecimalOfInteger(std::int64_t value);
Decimal DecimalOfMagnitude(std::uint64_t magnitude, bool negative);
// The shortest decimal that reads back as `value`; no NaN or infinity.
ConvertStatus DecimalOfDouble(double value, Decimal& out);

// The integer nearest to value × 10^scale, halves upwards (floor(x + 0.5)).
ConvertStatus RoundToInteger(Decimal& value, int scale);

// The integer (exponent 0) within [minimum, maximum].
ConvertStatus IntegerValue(const Decimal& integer, std::int64_t minimum, std::int64_t maximum,
                           std::int64_t& out);
// The magnitude of the integer, when it fits 64 bits.
ConvertStatus IntegerMagnitude(const Decimal& integer, std::uint64_t& out);

// The integer divided by 10^scale as plain text ("-12.3", "0.05", "7"):
// no exponent, no trailing zeros after the point. `out` holds
// kDecimalTextCapacity characters; returns the length (0: scale too large).
inline constexpr int kDecimalTextCapacity = kMaxDigits + kMaxScale + 4;
int FormatScaled(const Decimal& integer, int scale, char* out);

// value × 10^-scale as the nearest double; false beyond the double range.
bool ScaledDouble(const Decimal& integer, int scale, double& out);

}  // namespace ks::cobol
