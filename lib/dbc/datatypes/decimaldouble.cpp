// Decimal text to double with "." as the decimal point whatever the locale says.
#include "lib/dbc/datatypes/decimaldouble.h"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace ks::text {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

DecimalDouble ReadDecimalDouble(std::string_view text) {
    DecimalDouble none{0, false, 0.0};
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // The scale of the first significant digit, to tell an overflow from an
    // underflow when the conversion reports the value out of range.
    std::int64_t scale = 0;
    bool significant = false;
    std::size_t digits = 0;
    std::size_t end = pos;
    for (; end < text.size() && IsDigit(text[end]); ++end, ++digits) {
        significant = significant || text[end] != '0';
        scale += significant ? 1 : 0;
    }
    if (end < text.size() && text[end] == '.') {
        for (++end; end < text.size() && IsDigit(text[end]); ++end, ++digits) {
            if (!significant && text[end] == '0') {
                --scale;
            }
            significant = significant || text[end] != '0';
        }
    }
    if (digits == 0) {
        return none;
    }
    if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
        std::size_t e = end + 1;
        bool exp_negative = false;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) {
            exp_negative = text[e] == '-';
            ++e;
        }
        if (e < text.size() && IsDigit(text[e])) {
            std::int64_t exponent = 0;
            for (; e < text.size() && IsDigit(text[e]); ++e) {
                if (exponent < 1'000'000'000) {
                    exponent = exponent * 10 + (text[e] - '0');
                }
            }
            scale += exp_negative ? -exponent : exponent;
            end = e;
        }
    }
    // The span is plain decimal now; from_chars takes no leading "+".
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(first, text.data() + end, value, std::chars_format::general);
    if (ptr != text.data() + end) {
        return none;
    }
    if (ec == std::errc::result_out_of_range) {
        if (scale > 0) {
            return {end, true, 0.0};
        }
        value = negative ? -0.0 : 0.0;
    } else if (ec != std::errc()) {
        return none;
    }
    return {end, false, value};
}

}  // namespace ks::text
