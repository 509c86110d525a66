// Exact numbers of the value module: integers and decimals (DBC_VALUE_DECIMAL)
// compared, added, subtracted and multiplied without a detour through a
// double, and written as text digit for digit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/dbc/datatypes/value_types.h"

namespace ks::dbc {

// unscaled × 10^-scale, scale from 0 to DBC_DECIMAL_MAX_SCALE.
struct Exact {
    std::int64_t unscaled = 0;
    int scale = 0;
};

inline bool IsExactNumber(const DBCVALUE& value) {
    return value.type == DBC_VALUE_INTEGER || value.type == DBC_VALUE_DECIMAL;
}

// The exact number of an integer or decimal value (a scale out of range,
// which no decimal of this module has, is held to it).
inline Exact ExactOf(const DBCVALUE& value) {
    if (value.type == DBC_VALUE_DECIMAL) {
        return {value.data.decimal.unscaled,
                std::clamp(value.data.decimal.scale, 0, DBC_DECIMAL_MAX_SCALE)};
    }
    return {value.data.i, 0};
}

// Makes `value` the decimal; its other parts stay as they were.
inline void SetDecimal(DBCVALUE* value, Exact number) {
    value->type = DBC_VALUE_DECIMAL;
    value->data.decimal.unscaled = number.unscaled;
    value->data.decimal.scale = number.scale;
}

// Digits a double holds exactly (and prints back as they were); numbers of
// more digits, up to 18, travel as exact decimals.
inline constexpr int kDoubleDigits = 15;
inline constexpr int kExactDigits = 18;

// Whether DECIMAL or NUMERIC numbers of this precision and scale are held
// as exact decimals: more digits than a double holds, up to 18.
inline bool HeldExactly(std::int64_t precision, std::int64_t scale) {
    return precision > kDoubleDigits && precision <= kExactDigits && scale >= 0 &&
           scale <= precision;
}

// A plain decimal text: an optional sign, digits with an optional point,
// blanks around it; at most 18 digits without the leading zeros, at most
// 18 after the point. False for any other text.
bool ParseExact(std::string_view text, Exact& out);
// The digits of the number without its leading zeros (0 for zero).
int ExactDigits(Exact number);

// -1, 0 or 1 by the order of the two numbers.
int CompareExact(Exact a, Exact b);

// The nearest double.
double ExactToDouble(Exact number);

// "-12.30", "0.000000000000000001", "999999999999999999": every digit of
// the scale written.
std::string ExactText(Exact number);

// The integer part, cut toward zero.
std::int64_t ExactTruncated(Exact number);

enum class ExactArith { kAdd, kSubtract, kMultiply };

// The exact result; false when its whole part does not fit 64 bits
// ("22003" for the caller). A result whose scale passes
// DBC_DECIMAL_MAX_SCALE, or whose digits would not fit, loses fraction
// digits, rounded half away from zero.
bool ExactOperation(ExactArith op, Exact a, Exact b, Exact& out);

// A 64-bit integer as an exact value: a 32-bit integer where it fits,
// else a decimal of scale 0.
void SetExactInteger(DBCVALUE* value, std::int64_t number);

}  // namespace ks::dbc
