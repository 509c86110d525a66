// Reading numbers out of text by a layout pattern, in the manner of the C
// library's formatted input but bounded and without its undefined cases:
// every number lands in a 64-bit field, and nothing is read past the text.
//
// Pattern characters:
//   ' '  any amount of white space (none too)
//   '%'  a number: an optional '*' (read, not stored), an optional width (the
//        most characters to read, a sign included), then the kind:
//          'd'  decimal digits with an optional sign of their own
//          'u'  decimal digits only
//          'f'  digits of a decimal fraction, stored as nanoseconds (the
//               first nine digits count)
//        Every number first skips white space and needs at least one digit.
//   else the character itself.
// Reading stops at the first part of the pattern that does not match.
// Spacing kExact reads text written by a machine: ' ' is one blank and
// numbers skip no white space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ks::dbc {

struct ScanResult {
    int count = 0;                  // numbers stored
    bool too_large = false;         // a number had more than 15 digits
    bool fraction_nonzero = false;  // an 'f' number had a digit other than 0
    std::size_t end = 0;            // the position after the last number read
};

enum class ScanSpacing { kLoose, kExact };

ScanResult ScanPattern(std::string_view text, std::string_view pattern,
                       std::span<std::int64_t> fields, ScanSpacing spacing = ScanSpacing::kLoose);

}  // namespace ks::dbc
