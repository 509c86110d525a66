// Literals and their values: numbers, character, bit and hex strings, dates,
// times and timestamps, and the ODBC date/time escapes.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/datatypes/value_calendar.h"
#include "lib/dbc/datatypes/value_decimal.h"
#include "lib/sqlparser/parser.h"

namespace ks::sql::parser {

namespace {

constexpr const char* kOutOfRange = "Expression outside valid range";

}  // namespace

bool Parser::IsNumberToken(int type) {
    return type == DBC_TOKEN_UNSIGNED_INTEGER || type == DBC_TOKEN_EXACT_NUMERIC ||
           type == DBC_TOKEN_APPROXIMATE_NUMERIC || type == DBC_TOKEN_BINARY_NUMBER;
}

bool Parser::IsSignedNumberStart() {
    return Is(DBC_TOKEN_PLUS) || Is(DBC_TOKEN_MINUS) || IsNumberToken(Type());
}

bool Parser::IsLiteralStart() {
    if (IsSignedNumberStart()) {
        return true;
    }
    switch (Type()) {
        case DBC_TOKEN_CHARACTER_LITERAL:
        case DBC_TOKEN_BIT_LITERAL:
        case DBC_TOKEN_HEX_LITERAL:
        case DBC_TOKEN_DATE_LITERAL:
        case DBC_TOKEN_TIME_LITERAL:
        case DBC_TOKEN_TIMESTAMP_LITERAL:
            return true;
        default:
            return false;
    }
}

DMEXPRESSION_S* Parser::LiteralOf(DBCVALUE* value) {
    auto* node = New<DMEXPRESSION_S>();
    node->type = DM_EXPR_LITERAL;
    node->data.value = value;
    return node;
}

DMEXPRESSION_S* Parser::Literal() {
    if (IsSignedNumberStart()) {
        return NumericLiteral();
    }
    const Token& token = Current();
    switch (token.type) {
        case DBC_TOKEN_CHARACTER_LITERAL:
            Advance();
            return LiteralOf(StringValue(token));
        case DBC_TOKEN_BIT_LITERAL:
            Advance();
            return LiteralOf(BinaryValue(token, 1));
        case DBC_TOKEN_HEX_LITERAL:
            Advance();
            return LiteralOf(BinaryValue(token, 4));
        case DBC_TOKEN_DATE_LITERAL:
            Advance();
            return LiteralOf(DateTimeValue(DBC_VALUE_DATE, token));
        case DBC_TOKEN_TIME_LITERAL:
            Advance();
            return LiteralOf(DateTimeValue(DBC_VALUE_TIME, token));
        case DBC_TOKEN_TIMESTAMP_LITERAL:
            Advance();
            return LiteralOf(DateTimeValue(DBC_VALUE_TIMESTAMP, token));
        case DBC_TOKEN_LEFT_BRACE:
        case DBC_TOKEN_ESCAPE_START:
            return DateTimeEscape();
        default:
            Error("Missing literal (character string, number, date/time) before  ");
            return nullptr;
    }
}

namespace {

// An integer or decimal literal of more digits than a double holds (18 at
// most) as the exact decimal; false for any other.
bool ExactLiteral(std::string_view text, bool negative, DBCVALUE* value) {
    ks::dbc::Exact number;
    if (!ks::dbc::ParseExact(text, number) || ks::dbc::ExactDigits(number) <= ks::dbc::kDoubleDigits) {
        return false;
    }
    if (negative) {
        number.unscaled = -number.unscaled;
    }
    ks::dbc::SetDecimal(value, number);
    return true;
}

}  // namespace

// [sign] (unsigned integer | decimal | approximate | binary number). An
// integer beyond the long range, or a decimal, is read as a double unless it
// has more digits than a double holds (up to 18: an exact decimal); beyond the double range
// it is an error, as is a binary number of more than 32 bits.
DMEXPRESSION_S* Parser::NumericLiteral() {
    bool negative = false;
    if (Is(DBC_TOKEN_PLUS) || Is(DBC_TOKEN_MINUS)) {
        negative = Is(DBC_TOKEN_MINUS);
        Advance();
    }
    const Token& token = Current();
    auto* value = New<DBCVALUE>();
    const std::string_view text = token.Text();
    auto read_double = [&](std::string_view digits) {
        double number = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error != std::errc() || end != digits.data() + digits.size() ||
            !std::isfinite(number)) {
            Error(kOutOfRange, false);
            number = 0;
        }
        value->type = DBC_VALUE_DOUBLE;
        value->data.f = negative ? -number : number;
    };
    switch (token.type) {
        case DBC_TOKEN_UNSIGNED_INTEGER: {
            std::int32_t number = 0;
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), number);
            if (error == std::errc() && end == text.data() + text.size()) {
                value->type = DBC_VALUE_INTEGER;
                value->data.i = negative ? -number : number;
            } else if (!ExactLiteral(text, negative, value)) {
                read_double(text);
            }
            break;
        }
        case DBC_TOKEN_EXACT_NUMERIC:
            if (!ExactLiteral(text, negative, value)) {
                read_double(text);
            }
            break;
        case DBC_TOKEN_APPROXIMATE_NUMERIC:
            read_double(text);
            break;
        case DBC_TOKEN_BINARY_NUMBER: {
            const std::string_view digits = text.size() > 2 ? text.substr(2) : std::string_view();
            std::uint32_t number = 0;
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), number, 2);
            if (error != std::errc() || end != digits.data() + digits.size() ||
                number > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
                Error(kOutOfRange, false);
                number = 0;
            }
            value->type = DBC_VALUE_INTEGER;
            value->data.i =
                negative ? -static_cast<std::int32_t>(number) : static_cast<std::int32_t>(number);
            break;
        }
        default:
            Error("Numeric literal expected before  ");
            return nullptr;
    }
    Advance();
    return LiteralOf(value);
}

DBCVALUE* Parser::StringValue(const Token& token) {
    auto* value = New<DBCVALUE>();
    char* copy = const_cast<char*>(Arena().Copy(token.Text()));
    value->type = DBC_VALUE_CHAR;
    value->buffer = copy;
    value->maxlength = token.length + 1;
    // Measured once here, not by each comparison at every row (a NUL inside
    // ends it, as it ends a text without a length).
    value->data.string.length = static_cast<DBCLEN>(std::strlen(copy));
    value->data.string.data = copy;
    return value;
}

// Bit strings take eight digits per byte, hex strings two; the first digit
// goes to the highest bits, and a last incomplete byte is filled with zero
// bits on the right.
DBCVALUE* Parser::BinaryValue(const Token& token, int bits_per_digit) {
    const int digits = token.length;
    const int per_byte = 8 / bits_per_digit;
    const int length = (digits + per_byte - 1) / per_byte;
    auto* bytes = static_cast<KSBYTE_T*>(Arena().Allocate(static_cast<std::size_t>(length) + 1, 1));
    std::fill_n(bytes, length + 1, KSBYTE_T{0});
    for (int i = 0; i < digits; ++i) {
        const char c = token.text[i];
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        const int shift = 8 - bits_per_digit * (i % per_byte + 1);
        bytes[i / per_byte] = static_cast<KSBYTE_T>(bytes[i / per_byte] | (digit << shift));
    }
    auto* value = New<DBCVALUE>();
    value->type = DBC_VALUE_BINARY;
    value->buffer = bytes;
    value->maxlength = length;
    value->data.binary.length = length;
    value->data.binary.data = bytes;
    return value;
}

DBCVALUE* Parser::DateTimeValue(int value_type, const Token& token) {
    auto* value = New<DBCVALUE>();
    value->type = value_type;
    if (trial_depth_ > 0) {
        return value;  // converted when the literal is parsed for real
    }
    switch (value_type) {
        case DBC_VALUE_DATE:
            DBCCharToDateS(queue_, &value->data.d, token.text, token.length);
            break;
        case DBC_VALUE_TIME:
            DBCCharToTimeS(queue_, &value->data.t, token.text, token.length);
            break;
        default:
            DBCCharToTimestampS(queue_, &value->data.ts, token.text, token.length);
            break;
    }
    // A literal the calendar or the clock does not have is no value.
    if (DBCGetMsgCodeS(queue_) >= 0) {
        ks::dbc::CheckDateTime(queue_, *value);
    }
    return value;
}

// "{" (D | T | TS) string "}" or "--(*" vendor-clause (D | T | TS) string "*)--".
DMEXPRESSION_S* Parser::DateTimeEscape() {
    const bool vendor = Is(DBC_TOKEN_ESCAPE_START);
    Advance();
    if (vendor) {
        VendorClause();
    }
    return DateTimeEscapeBody(vendor);
}

// What follows the opening of a date/time escape, up to its end.
DMEXPRESSION_S* Parser::DateTimeEscapeBody(bool vendor) {
    int value_type = 0;
    if (IsWord("D")) {
        value_type = DBC_VALUE_DATE;
    } else if (IsWord("T")) {
        value_type = DBC_VALUE_TIME;
    } else if (IsWord("TS")) {
        value_type = DBC_VALUE_TIMESTAMP;
    }
    DMEXPRESSION_S* node = nullptr;
    if (value_type == 0) {
        Error("Illegal date/time ODBC extension  ");
    } else {
        Advance();
        switch (Type()) {
            case DBC_TOKEN_DATE_LITERAL:
            case DBC_TOKEN_TIME_LITERAL:
            case DBC_TOKEN_TIMESTAMP_LITERAL:
            case DBC_TOKEN_CHARACTER_LITERAL:
                node = LiteralOf(DateTimeValue(value_type, Current()));
                Advance();
                break;
            default:
                Error("Missing literal (character string, number, date/time) before  ");
                break;
        }
    }
    Consume(vendor ? DBC_TOKEN_ESCAPE_END : DBC_TOKEN_RIGHT_BRACE);
    return node;
}

}  // namespace ks::sql::parser
