// Reading decimal floating-point text without the C library's locale: the
// decimal point is always ".", whatever LC_NUMERIC says.
#pragma once

#include <cstddef>
#include <string_view>

namespace ks::text {

struct DecimalDouble {
    std::size_t length;  // characters of the number; 0: no number
    bool overflow;       // too large for a double (value unset)
    double value;
};

// Reads the number at the start of `text`: an optional sign, digits with an
// optional decimal point (at least one digit), an optional exponent ("e" or
// "E", an optional sign, digits). Nothing is skipped in front. Infinity, NaN
// and hexadecimal forms are not numbers here. A number too small for a double
// reads as zero of its sign.
DecimalDouble ReadDecimalDouble(std::string_view text);

}  // namespace ks::text
