// Column values as text: SQL_C_CHAR in the system's code page and
// SQL_C_WCHAR in UTF-16.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "brisant/driver/convert/column/columnconvert_families.h"
#include "brisant/driver/convert/outcome.h"
#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/values/value.h"
#include "lib/dbc/datatypes/value_decimal.h"

namespace ks::driver::convert {

namespace {

// The longest text of a date, time, boolean or interval.
constexpr DBCLEN kValueTextSize = 128;

std::string Printed(const char* format, int digits, double number) {
    const int size = std::snprintf(nullptr, 0, format, digits, number);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, format, digits, number);
    return text;
}

// Below 2^52 a number scaled by a power of ten up to 10^15 is held exactly,
// and printing it unscaled to its scale gives back exactly its digits.
constexpr double kExactScaled = 4503599627370496.0;
constexpr int kExactScale = 15;

// `scaled` × 10^-scale with `scale` digits after the point, as "%.*f" prints
// it.
std::string FixedText(std::int64_t scaled, int scale) {
    const bool negative = scaled < 0;
    std::string text = std::to_string(negative ? -scaled : scaled);
    const auto fraction = static_cast<std::size_t>(scale);
    if (text.size() <= fraction) {
        text.insert(0, fraction + 1 - text.size(), '0');
    }
    if (fraction > 0) {
        text.insert(text.size() - fraction, 1, '.');
    }
    if (negative) {
        text.insert(0, 1, '-');
    }
    return text;
}

// A double as text: rounded to the column's scale for exact numeric
// columns, else with 18 significant digits.
std::string DoubleText(double number, const ColumnShape& column) {
    if ((column.sql_type == SQL_NUMERIC || column.sql_type == SQL_DECIMAL) && column.scale >= 0 &&
        std::isfinite(number)) {
        const double factor = std::pow(10.0, column.scale);
        const double scaled = std::floor(number * factor + 0.5);
        if (column.scale <= kExactScale && std::fabs(scaled) < kExactScaled) {
            return FixedText(static_cast<std::int64_t>(scaled), column.scale);
        }
        const double rounded = scaled / factor;
        if (std::isfinite(rounded)) {
            return Printed("%.*f", column.scale, rounded);
        }
    }
    return Printed("%.*G", 18, number);
}

// Characters of a number's text before its decimal point; all of them when
// it has an exponent, which cannot be cut.
std::size_t WholeDigits(const std::string& text) {
    if (text.find_first_of("EeIiNn") != std::string::npos) {
        return text.size();
    }
    const std::size_t point = text.find('.');
    return point == std::string::npos ? text.size() : point;
}

// Nanoseconds as ".f" with the digits that are not trailing zeros.
std::string FractionText(std::uint32_t fraction) {
    if (fraction == 0) {
        return {};
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, ".%09u", static_cast<unsigned>(fraction));
    std::string text = digits;
    text.erase(text.find_last_not_of('0') + 1);
    return text;
}

}  // namespace

DBCRETURN ColumnToText(DBCHANDLE queue, const DBCVALUE& value, const ColumnShape& column,
                       const ColumnTarget& target, bool wide, Pieces* pieces) {
    std::string text;
    std::size_t significant = 0;
    bool number = false;
    switch (value.type) {
        case DBC_VALUE_INTEGER:
            text = std::to_string(value.data.i);
            number = true;
            break;
        case DBC_VALUE_DOUBLE:
            text = DoubleText(value.data.f, column);
            number = true;
            break;
        case DBC_VALUE_DECIMAL:
            text = ks::dbc::ExactText(ks::dbc::ExactOf(value));
            number = true;
            break;
        case DBC_VALUE_CHAR: {
            text.assign(value.data.string.data != nullptr ? value.data.string.data : "",
                        CharValueLength(value));
            // Trailing blanks are delivered but are not counted as data.
            const std::size_t last = text.find_last_not_of(' ');
            significant = last == std::string::npos ? 0 : last + 1;
            break;
        }
        case DBC_VALUE_BINARY: {
            const DBCLEN bytes = value.data.binary.length > 0 && value.data.binary.data != nullptr
                                     ? value.data.binary.length
                                     : 0;
            text.assign(static_cast<std::size_t>(bytes) * 2 + 1, '\0');
            DBCBinaryToCharS(queue, text.data(), static_cast<DBCLEN>(text.size()),
                             value.data.binary.data, bytes);
            text.pop_back();
            break;
        }
        case DBC_VALUE_DATE:
        case DBC_VALUE_TIME:
        case DBC_VALUE_TIMESTAMP:
        case DBC_VALUE_BOOLEAN:
        case DBC_VALUE_INTERVAL: {
            char rendered[kValueTextSize] = {};
            DBCGetValueTextDataS(queue, &value, rendered, kValueTextSize, column.scale);
            text = rendered;
            if (value.type == DBC_VALUE_TIMESTAMP) {
                text += FractionText(value.data.ts.fraction);
            }
            break;
        }
        default:
            RegisterNotSupported(queue);
            return DBC_ERROR;
    }
    if (value.type != DBC_VALUE_CHAR) {
        significant = text.size();
    }
    // A number whose whole digits do not fit is not cut.
    const SQLLEN room = target.buffer_length / (wide ? 2 : 1) - 1;
    const bool first = pieces == nullptr || pieces->delivered == 0;
    if (number && first && target.data != nullptr &&
        static_cast<SQLLEN>(WholeDigits(text)) > room) {
        RegisterOutOfRange(queue);
        return DBC_ERROR;
    }
    return DeliverText(queue, text, significant, wide, target.data, target.buffer_length, pieces,
                       target.length);
}

}  // namespace ks::driver::convert
