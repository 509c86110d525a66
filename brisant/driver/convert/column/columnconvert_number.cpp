// Column values as C numbers: SQL_C_BIT, the integers of every width and
// sign, SQL_C_FLOAT, SQL_C_DOUBLE and SQL_C_NUMERIC. A value outside the C
// type's range is refused ("22003"); a fraction cut off an integer is
// reported ("01S07").
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "brisant/driver/convert/column/columnconvert_families.h"
#include "brisant/driver/convert/numericstruct.h"
#include "brisant/driver/convert/outcome.h"
#include "lib/dbc/datatypes/convert_double.h"
#include "lib/dbc/datatypes/value_decimal.h"

namespace ks::driver::convert {

namespace {

// The value as a number: an engine integer or decimal exactly, anything
// else as a double (`real` is the nearest double of every number).
struct Number {
    // At most one of integral and exact is set; with neither, only real holds the value.
    bool integral = false;
    std::int32_t integer = 0;
    // Set for an engine decimal, whose digits stay in decimal; the store functions then work from
    // those and not from the rounded real.
    bool exact = false;
    ks::dbc::Exact decimal;
    double real = 0;
};

// Fills the fields that fit the value's type and sets real in each accepted case, since the
// conversions to float and double read nothing else. False means there is no number, and the
// caller must stop.
bool ReadNumber(DBCHANDLE queue, const DBCVALUE& value, Number& number) {
    switch (value.type) {
        case DBC_VALUE_INTEGER:
            number.integral = true;
            number.integer = value.data.i;
            number.real = value.data.i;
            return true;
        case DBC_VALUE_DOUBLE:
            number.real = value.data.f;
            return true;
        case DBC_VALUE_DECIMAL:
            number.exact = true;
            number.decimal = ks::dbc::ExactOf(value);
            number.real = ks::dbc::ExactToDouble(number.decimal);
            return true;
        case DBC_VALUE_CHAR:
            // Text is read as a double, so it takes the same path as an engine double afterwards.
            // Null data is passed as an empty string, with the length 0 that CharValueLength gives
            // for it.
            return ks::dbc::CharToDouble(
                queue, value.data.string.data != nullptr ? value.data.string.data : "",
                static_cast<DBCLEN>(CharValueLength(value)), &number.real);
        default:
            RegisterNotSupported(queue);
            return false;
    }
}

// The number as an integer of type T: whole and from `low` to below
// `limit`, or cut toward zero with "01S07", or refused with "22003".
// An exact decimal's whole part: exactly, within the range from `low` to
// below `limit` (powers of two, which no 64-bit whole rounds across).
template <typename T>
DBCRETURN StoreExactInteger(DBCHANDLE queue, ks::dbc::Exact decimal, double low, double limit,
                            const ColumnTarget& target, Pieces* pieces) {
    // The whole part is taken first, so the range test applies to what would be stored: 255.9 fits
    // an unsigned char as 255.
    const std::int64_t whole = ks::dbc::ExactTruncated(decimal);
    const auto rounded = static_cast<double>(whole);
    if (rounded < low || rounded >= limit || (low == 0 && whole < 0)) {
        RegisterOutOfRange(queue);
        return DBC_ERROR;
    }
    const auto stored = static_cast<T>(whole);
    DeliverFixed(&stored, sizeof stored, target.data, pieces, target.length);
    // Comparing the decimal with its own whole part shows whether a fraction was lost: 12.34
    // differs from 12 and gives "01S07", while 12.00 compares equal and gives plain success.
    if (ks::dbc::CompareExact(decimal, {whole, 0}) != 0) {
        RegisterFractionCut(queue);
        return DBC_SUCCESS_WITH_INFO;
    }
    return DBC_SUCCESS;
}

// Works from the double unless the number is an exact decimal. The range is half open, low
// included and limit excluded, and it is tested on the truncated value: for a signed char 127.9 is
// stored as 127 with "01S07", but 128 is refused.
template <typename T>
DBCRETURN StoreInteger(DBCHANDLE queue, const Number& number, double low, double limit,
                       const ColumnTarget& target, Pieces* pieces) {
    if (number.exact) {
        return StoreExactInteger<T>(queue, number.decimal, low, limit, target, pieces);
    }
    const double whole = std::trunc(number.real);
    // A NaN fails both comparisons, so without the isfinite test it would reach the cast to T,
    // which is undefined for it.
    if (!std::isfinite(number.real) || whole < low || whole >= limit) {
        RegisterOutOfRange(queue);
        return DBC_ERROR;
    }
    const T stored = number.integral ? static_cast<T>(number.integer) : static_cast<T>(whole);
    DeliverFixed(&stored, sizeof stored, target.data, pieces, target.length);
    // An engine integer never differs here, as a double holds every 32-bit integer exactly.
    if (whole != number.real) {
        RegisterFractionCut(queue);
        return DBC_SUCCESS_WITH_INFO;
    }
    return DBC_SUCCESS;
}

// Derives the range from T. The digits leave out the sign bit: a 16-bit signed type has 15, giving
// -32768 up to but not including 32768, and its unsigned partner has 16, giving 0 up to but not
// including 65536.
template <typename T>
DBCRETURN StoreInteger(DBCHANDLE queue, const Number& number, const ColumnTarget& target,
                       Pieces* pieces) {
    // The bounds are powers of two, exact as doubles at every width.
    const double limit = std::ldexp(1.0, std::numeric_limits<T>::digits);
    const double low = std::numeric_limits<T>::is_signed ? -limit : 0.0;
    return StoreInteger<T>(queue, number, low, limit, target, pieces);
}

DBCRETURN StoreNumeric(DBCHANDLE queue, const Number& number, const ColumnShape& column,
                       const ColumnTarget& target, Pieces* pieces) {
    // The precision decides for both: when the target's is 0, its scale is ignored too and the
    // column's pair is used.
    const bool own = target.precision != 0;
    const auto precision = static_cast<SQLCHAR>(own ? target.precision : column.precision);
    const auto scale = static_cast<SQLSCHAR>(own ? target.scale : column.scale);
    SQL_NUMERIC_STRUCT numeric;
    // The direct path serves scale 0 only. An engine integer with another scale is not exact
    // either, so it falls to NumericFromDouble, where real still holds it without rounding.
    if (number.integral && scale == 0) {
        NumericFromInteger(number.integer, precision, numeric);
    } else if (number.exact) {
        // The decimal's own digits and scale are passed, so no value takes a detour through a
        // double. A false result is reported as out of range and nothing is delivered.
        if (!NumericFromExact(number.decimal.unscaled, number.decimal.scale, precision, scale,
                              numeric)) {
            RegisterOutOfRange(queue);
            return DBC_ERROR;
        }
    } else if (!NumericFromDouble(number.real, precision, scale, numeric)) {
        RegisterOutOfRange(queue);
        return DBC_ERROR;
    }
    return DeliverFixed(&numeric, sizeof numeric, target.data, pieces, target.length);
}

}  // namespace

// Decides which C types ConvertColumnValue sends to ColumnToNumber. The switch there has no case
// for SQL_C_NUMERIC and treats it as the default, so a type added here needs a case there as well.
bool IsNumberCType(SQLSMALLINT c_type) {
    switch (c_type) {
        case SQL_C_BIT:
        case SQL_C_TINYINT:
        case SQL_C_STINYINT:
        case SQL_C_UTINYINT:
        case SQL_C_SHORT:
        case SQL_C_SSHORT:
        case SQL_C_USHORT:
        case SQL_C_LONG:
        case SQL_C_SLONG:
        case SQL_C_ULONG:
        case SQL_C_SBIGINT:
        case SQL_C_UBIGINT:
        case SQL_C_FLOAT:
        case SQL_C_DOUBLE:
        case SQL_C_NUMERIC:
            return true;
        default:
            return false;
    }
}

// Works in two steps: ReadNumber brings the engine value into one Number, then the C type picks
// the store function. A value that cannot be read ends the call before the target is touched.
DBCRETURN ColumnToNumber(DBCHANDLE queue, const DBCVALUE& value, const ColumnShape& column,
                         const ColumnTarget& target, SQLSMALLINT c_type, Pieces* pieces) {
    Number number;
    if (!ReadNumber(queue, value, number)) {
        return DBC_ERROR;
    }
    switch (c_type) {
        case SQL_C_BIT:
            // The range is given by hand, as the width of unsigned char would admit up to 255.
            // Only 0 and 1 can be stored: 1.5 becomes 1 with "01S07", and 2 is refused.
            return StoreInteger<unsigned char>(queue, number, 0, 2, target, pieces);
        case SQL_C_TINYINT:
        case SQL_C_STINYINT:
            return StoreInteger<signed char>(queue, number, target, pieces);
        case SQL_C_UTINYINT:
            return StoreInteger<unsigned char>(queue, number, target, pieces);
        case SQL_C_SHORT:
        case SQL_C_SSHORT:
            return StoreInteger<std::int16_t>(queue, number, target, pieces);
        case SQL_C_USHORT:
            return StoreInteger<std::uint16_t>(queue, number, target, pieces);
        case SQL_C_LONG:
        case SQL_C_SLONG:
            return StoreInteger<std::int32_t>(queue, number, target, pieces);
        case SQL_C_ULONG:
            return StoreInteger<std::uint32_t>(queue, number, target, pieces);
        case SQL_C_SBIGINT:
            return StoreInteger<std::int64_t>(queue, number, target, pieces);
        case SQL_C_UBIGINT:
            return StoreInteger<std::uint64_t>(queue, number, target, pieces);
        case SQL_C_FLOAT: {
            // Only a finite value can be too large: 1e39 is refused, while an infinity or a NaN
            // passes, since float can represent both. Digits lost to the smaller precision are not
            // reported.
            if (std::isfinite(number.real) && std::fabs(number.real) > FLT_MAX) {
                RegisterOutOfRange(queue);
                return DBC_ERROR;
            }
            const auto stored = static_cast<float>(number.real);
            return DeliverFixed(&stored, sizeof stored, target.data, pieces, target.length);
        }
        case SQL_C_DOUBLE:
            return DeliverFixed(&number.real, sizeof number.real, target.data, pieces,
                                target.length);
        // Only SQL_C_NUMERIC is left of the types IsNumberCType accepts.
        default:
            return StoreNumeric(queue, number, column, target, pieces);
    }
}

}  // namespace ks::driver::convert
