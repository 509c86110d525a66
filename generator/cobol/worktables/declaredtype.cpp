// The type a column's TYPE_NAME declares, taken where the driver's own figures cannot hold it.
#include "generator/cobol/worktables/declaredtype.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ks::cobolgen {

namespace {

constexpr std::int16_t kNumeric = 2;
constexpr std::int16_t kDecimal = 3;
// The most digits a declared decimal may have to be taken as one.
constexpr std::int32_t kMostDecimalDigits = 1000;

// A parsed type name: "DECIMAL(10,2)" gives base DECIMAL, first 10, second 2. `second` stays empty
// when there is no comma, which keeps "(10)" distinct from "(10,0)".
struct Declared {
    std::string base;  // upper case, inner blanks kept
    std::int32_t first = 0;
    std::optional<std::int32_t> second;
};

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// The whole trimmed text must be one non-negative number: " 10 " gives 10, while "10 CHAR", "-1",
// an empty text or a value beyond 32 bits gives none.
std::optional<std::int32_t> NumberOf(std::string_view text) {
    text = Trimmed(text);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// "NAME(a)" or "NAME(a,b)", with blanks anywhere between the parts.
std::optional<Declared> Parse(std::string_view type_name) {
    const std::size_t open = type_name.find('(');
    const std::size_t close = type_name.rfind(')');
    // Only blanks may follow the closing parenthesis, so "DECIMAL(10,2) UNSIGNED" is not parsed
    // and its column keeps the driver's figures.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open ||
        !Trimmed(type_name.substr(close + 1)).empty()) {
        return std::nullopt;
    }
    Declared declared;
    for (char c : Trimmed(type_name.substr(0, open))) {
        declared.base += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    const std::string_view inside = type_name.substr(open + 1, close - open - 1);
    const std::size_t comma = inside.find(',');
    // Without a comma, substr up to npos takes everything inside the parentheses. A list of quoted
    // values, as in an ENUM, fails here because its first part is no number.
    const std::optional<std::int32_t> first = NumberOf(inside.substr(0, comma));
    if (!first) {
        return std::nullopt;
    }
    declared.first = *first;
    if (comma != std::string_view::npos) {
        declared.second = NumberOf(inside.substr(comma + 1));
        if (!declared.second) {
            return std::nullopt;
        }
    }
    return declared;
}

// The ODBC character type codes, narrow (1, 12, -1) and wide (-8, -9, -10).
bool IsTextType(std::int16_t data_type) {
    switch (data_type) {
        case 1: case 12: case -1: case -8: case -9: case -10:
            return true;
        default:
            return false;
    }
}

bool IsDecimalName(std::string_view base) {
    return base == "DECIMAL" || base == "NUMERIC" || base == "DEC";
}

// Compares whole upper-case names, so "character varying (20)" matches once Parse has trimmed and
// raised it, but two blanks between the words would not.
bool IsTextName(std::string_view base) {
    for (std::string_view name : {"CHAR", "CHARACTER", "VARCHAR", "CHARACTER VARYING", "NCHAR",
                                  "NVARCHAR", "NATIONAL CHARACTER", "VARCHAR2", "NVARCHAR2"}) {
        if (base == name) {
            return true;
        }
    }
    return false;
}

// Replaces type, size and scale together, and only when the driver's size is too small for the
// declared precision. DECIMAL(20,4) reported as text of 20 needs 20 digits, sign and point, 22 in
// all, so it becomes a decimal of 20 with scale 4; reported as text of 22 it stays text.
void TakeDecimal(const Declared& declared, SourceColumn& column) {
    const std::int32_t precision = declared.first;
    const std::int32_t scale = declared.second.value_or(0);
    // The limit on precision also bounds the scale, so the later cast to 16 bits cannot lose
    // anything.
    if (precision < 1 || precision > kMostDecimalDigits || scale > precision) {
        return;
    }
    // A text must hold the digits, the sign and the point; a decimal the
    // digits.
    const bool text_too_short = IsTextType(column.data_type) &&
                                column.column_size < precision + (scale > 0 ? 2 : 1);
    const bool decimal_too_short =
        (column.data_type == kNumeric || column.data_type == kDecimal) &&
        column.column_size < precision;
    // Columns reported as neither text nor decimal, such as integers, end here unchanged, whatever
    // their name declares.
    if (!text_too_short && !decimal_too_short) {
        return;
    }
    // DEC and DECIMAL both become kDecimal; only NUMERIC keeps its own code.
    column.data_type = declared.base == "NUMERIC" ? kNumeric : kDecimal;
    column.column_size = precision;
    column.decimal_digits = static_cast<std::int16_t>(scale);
}

}  // namespace

// Changes `column` in place and relies on type_name, data_type and column_size being filled
// already, as ReadSourceColumns does before its handler sees the row.
void TakeDeclaredType(SourceColumn& column) {
    const std::optional<Declared> declared = Parse(column.type_name);
    if (!declared) {
        return;
    }
    if (IsDecimalName(declared->base)) {
        TakeDecimal(*declared, column);
    } else if (IsTextName(declared->base) && !declared->second && IsTextType(column.data_type)) {
        // The size only grows: VARCHAR(50) reported with size 0 becomes 50, and one reported with
        // 255 stays at 255. A text name with two numbers is ignored.
        column.column_size = std::max(column.column_size, declared->first);
    }
}

}  // namespace ks::cobolgen
