// Result values in the form of test scripts.
#include "tools/sqlshell/logicvalues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "tools/sqlshell/md5.h"

namespace ks::sqlshell {
namespace {

// Turns result cells into the strings of test scripts. ScriptValues passes each cell with its
// column letter to ScriptValue, which looks at the cell's kind first and the letter second, then
// hands the value to the small converters above it. The strings end up in one flat list, sorted
// only after they are formatted. HashLine digests such a list, and IsHashLine recognises the line
// HashLine writes. Nothing here keeps state between calls.
std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

// The leading number of a text, as the integer column type reads it; 0
// when there is none.
long long IntegerOf(std::string_view text) {
    text = SkipBlanks(text);
    // std::from_chars takes neither leading blanks nor a plus sign, so both go first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    long long value = 0;
    // Parsing stops at the first character that does not fit, so "12abc" gives 12.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // On overflow from_chars leaves `value` untouched, so the sign in the text picks the limit.
    if (ec == std::errc::result_out_of_range) {
        return !text.empty() && text.front() == '-' ? std::numeric_limits<long long>::min()
                                                    : std::numeric_limits<long long>::max();
    }
    return ec == std::errc() ? value : 0;
}

double RealOf(std::string_view text) {
    text = SkipBlanks(text);
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() ? value : 0;
}

// A real cut toward zero, held to the range of a long long.
long long Truncated(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    // As a double this constant rounds up to 2^63, so ">=" stops exactly the first value a long
    // long cannot hold; casting it would be undefined.
    if (value >= 9223372036854775807.0) {
        return std::numeric_limits<long long>::max();
    }
    if (value <= -9223372036854775808.0) {
        return std::numeric_limits<long long>::min();
    }
    return static_cast<long long>(value);
}

std::string Decimal(long long value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string Real(double value, bool three_places) {
    // The longest fixed form is a sign, 309 digits, the point and three decimals, 314 characters,
    // so 400 are enough.
    char text[400];
    const auto result =
        three_places ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 3)
                     : std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Texts show printable ASCII only; anything else is "@".
std::string Printable(std::string_view text) {
    if (text.empty()) {
        return "(empty)";
    }
    std::string shown(text);
    for (char& c : shown) {
        // Bytes from 0x80 up fail one test or the other, whether char is signed or not. Each byte
        // is replaced on its own, so a two-byte UTF-8 character shows as "@@".
        if (c < ' ' || c > '~') {
            c = '@';
        }
    }
    return shown;
}

}  // namespace

std::string ScriptValue(const Cell& cell, char type) {
    switch (cell.kind) {
        case Cell::Kind::kNull:
            return "NULL";
        case Cell::Kind::kUndefined:
            return "UNDEFINED";
        case Cell::Kind::kInteger:
            // Integer 7 shows as "7.000" under R and as "7" under any other letter.
            return type == 'R' ? Real(static_cast<double>(cell.integer), true)
                               : Decimal(cell.integer);
        case Cell::Kind::kReal:
            return type == 'I'   ? Decimal(Truncated(cell.real))
                   : type == 'R' ? Real(cell.real, true)
                                 : Real(cell.real, false);
        case Cell::Kind::kText:
            return type == 'I'   ? Decimal(IntegerOf(cell.text))
                   : type == 'R' ? Real(RealOf(cell.text), true)
                                 : Printable(cell.text);
    }
    return "NULL";
}

std::vector<std::string> ScriptValues(const std::vector<Row>& rows, std::string_view types,
                                      SortMode sort) {
    std::vector<std::vector<std::string>> shown;
    shown.reserve(rows.size());
    for (const Row& row : rows) {
        std::vector<std::string> values;
        for (std::size_t i = 0; i < row.size(); ++i) {
            // Columns beyond the end of `types` are shown as texts.
            values.push_back(ScriptValue(row[i], i < types.size() ? types[i] : 'T'));
        }
        shown.push_back(std::move(values));
    }
    if (sort == SortMode::kRowSort) {
        // Rows compare as lists of strings, column by column, so a row starting with "10" comes
        // before one starting with "9".
        std::stable_sort(shown.begin(), shown.end());
    }
    std::vector<std::string> values;
    for (auto& row : shown) {
        for (auto& value : row) {
            values.push_back(std::move(value));
        }
    }
    // This sort runs on the flattened list, so values of different rows and columns mix.
    if (sort == SortMode::kValueSort) {
        std::stable_sort(values.begin(), values.end());
    }
    return values;
}

std::string HashLine(const std::vector<std::string>& values) {
    Md5 md5;
    for (const std::string& value : values) {
        md5.Add(value);
        // The newline also ends the last value. It keeps {"ab", "c"} and {"a", "bc"} from giving
        // the same digest.
        md5.Add("\n");
    }
    return Decimal(static_cast<long long>(values.size())) + " values hashing to " + md5.Hex();
}

bool IsHashLine(std::string_view line) {
    constexpr std::string_view kMiddle = " values hashing to ";
    const std::size_t middle = line.find(kMiddle);
    // An empty count must be refused here, because all_of is true for an empty range.
    if (middle == std::string_view::npos || middle == 0) {
        return false;
    }
    const std::string_view count = line.substr(0, middle);
    const std::string_view hash = line.substr(middle + kMiddle.size());
    return std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           hash.size() == 32 && std::all_of(hash.begin(), hash.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace ks::sqlshell
