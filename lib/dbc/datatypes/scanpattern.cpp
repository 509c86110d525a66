// Reading numbers out of text by a layout pattern, each into a 64-bit field, never past the text.
#include "lib/dbc/datatypes/scanpattern.h"
#include "lib/base/text/whitespace.h"

#include <algorithm>
#include <cstddef>

namespace ks::dbc {

namespace {

// ScanPattern walks the layout pattern while a Reader keeps the position in the text, which moves
// forward and never back. Literals must match character by character; numbers gather in a 64-bit
// integer, which 15 decimal digits cannot overflow. The first mismatch ends the walk, and the
// numbers stored before it stay in the fields and in the count, so a shorter text gives a shorter
// result rather than an error.
constexpr int kMostDigits = 15;
constexpr int kFractionDigits = 9;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

class Reader {
  public:
    Reader(std::string_view text, ScanSpacing spacing) : text_(text), spacing_(spacing) {}

    std::size_t pos() const { return pos_; }

    void SkipSpace() {
        while (pos_ < text_.size() && ks::text::IsWhiteSpace(text_[pos_])) {
            ++pos_;
        }
    }

    bool Literal(char c) {
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    // One number of the given kind, at most `width` characters (0: any).
    bool Number(char kind, std::size_t width, std::int64_t* value, ScanResult* result) {
        if (spacing_ == ScanSpacing::kLoose) {
            SkipSpace();
        }
        // The width counts from after any skipped white space and includes the sign: width 3 on
        // "-1234" reads -12 and leaves "34".
        std::size_t limit = width == 0 ? text_.size() : std::min(text_.size(), pos_ + width);
        std::size_t p = pos_;
        bool negative = false;
        if (kind == 'd' && p < limit && (text_[p] == '+' || text_[p] == '-')) {
            negative = text_[p] == '-';
            ++p;
        }
        std::int64_t number = 0;
        int digits = 0;
        bool nonzero = false;
        for (; p < limit && IsDigit(text_[p]); ++p, ++digits) {
            int digit = text_[p] - '0';
            nonzero = nonzero || digit != 0;
            if (kind == 'f') {
                // Digits after the ninth are consumed without changing the number, but they still
                // reach `nonzero`: "0000000001" stores 0 and sets fraction_nonzero.
                if (digits < kFractionDigits) {
                    number = number * 10 + digit;
                }
                continue;
            }
            // The sixteenth digit fails the number, leading zeros included, before pos_ moves or
            // `value` is written.
            if (digits == kMostDigits) {
                result->too_large = true;
                return false;
            }
            number = number * 10 + digit;
        }
        if (digits == 0) {
            return false;
        }
        if (kind == 'f') {
            // Pads to nanoseconds: "25" becomes 250000000.
            for (int d = digits; d < kFractionDigits; ++d) {
                number *= 10;
            }
            result->fraction_nonzero = result->fraction_nonzero || nonzero;
        }
        pos_ = p;
        *value = negative ? -number : number;
        return true;
    }

  private:
    std::string_view text_;
    ScanSpacing spacing_;
    std::size_t pos_ = 0;
};

}  // namespace

ScanResult ScanPattern(std::string_view text, std::string_view pattern,
                       std::span<std::int64_t> fields, ScanSpacing spacing) {
    ScanResult result;
    Reader reader(text, spacing);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == ' ') {
            if (spacing == ScanSpacing::kLoose) {
                reader.SkipSpace();
            } else if (!reader.Literal(' ')) {
                break;
            }
            continue;
        }
        if (c != '%') {
            if (!reader.Literal(c)) {
                break;
            }
            continue;
        }
        bool store = true;
        if (i + 1 < pattern.size() && pattern[i + 1] == '*') {
            store = false;
            ++i;
        }
        std::size_t width = 0;
        while (i + 1 < pattern.size() && IsDigit(pattern[i + 1])) {
            width = width * 10 + static_cast<std::size_t>(pattern[++i] - '0');
        }
        if (i + 1 >= pattern.size()) {
            break;
        }
        char kind = pattern[++i];
        std::int64_t value = 0;
        if (!reader.Number(kind, width, &value, &result)) {
            break;
        }
        // Set after numbers only, so literals matched behind the last one do not move it. A number
        // read with '*', or one that finds no field left, still does.
        result.end = reader.pos();
        if (store) {
            if (static_cast<std::size_t>(result.count) >= fields.size()) {
                break;
            }
            fields[static_cast<std::size_t>(result.count++)] = value;
        }
    }
    return result;
}

}  // namespace ks::dbc
