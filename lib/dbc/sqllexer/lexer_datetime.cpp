// Checks of DATE and TIME literals: their form only, values are not
// range-checked (DATE '2024-02-30' passes).
#include "lib/dbc/sqllexer/lexer_reader.h"

namespace ks::dbc::lexer {

namespace {

// Takes one or more digits off the front of `text`.
bool TakeNumber(std::string_view& text) {
    size_t n = 0;
    while (n < text.size() && IsDigit(static_cast<unsigned char>(text[n]))) {
        ++n;
    }
    text.remove_prefix(n);
    return n > 0;
}

bool TakeCharacter(std::string_view& text, char c) {
    if (text.empty() || text.front() != c) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

// Three numbers separated by `separator`, taken off the front of `text`.
bool TakeThreeNumbers(std::string_view& text, char separator) {
    return TakeNumber(text) && TakeCharacter(text, separator) && TakeNumber(text) &&
           TakeCharacter(text, separator) && TakeNumber(text);
}

}  // namespace

bool VerifyDateString(std::string_view text) {
    return TakeThreeNumbers(text, '-') && text.empty();
}

bool IsTimeZoneInterval(std::string_view text) {
    return (TakeCharacter(text, '+') || TakeCharacter(text, '-')) && TakeNumber(text) &&
           TakeCharacter(text, ':') && TakeNumber(text) && text.empty();
}

bool VerifyTimeString(std::string_view text) {
    if (!TakeThreeNumbers(text, ':')) {
        return false;
    }
    if (text.empty() || IsTimeZoneInterval(text)) {
        return true;
    }
    if (!TakeCharacter(text, '.')) {
        return false;
    }
    // A lone point, or a fraction with an optional time zone.
    return text.empty() || (TakeNumber(text) && (text.empty() || IsTimeZoneInterval(text)));
}

}  // namespace ks::dbc::lexer
