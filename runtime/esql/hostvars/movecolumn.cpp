// The columns of a fetched row moved into host variables: dates, texts and numbers, indicators.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base/text/ebcdic.h"
#include "lib/dbc/messages/msgqueue.h"
#include "runtime/esql/hostvars/binding.h"
#include "runtime/esql/hostvars/hostvalue.h"
#include "runtime/esql/layout/areas.h"
#include "runtime/esql/layout/byteorder.h"

namespace ks::esql {

namespace {

// Room for the text of a number: a NUMERIC may have many digits after its
// point that a host variable then drops.
constexpr SQLLEN kNumberTextCapacity = 4096;

// Without an indicator of 2 or 4 bytes this does nothing, so callers that must refuse a null check
// var.indicator themselves beforehand.
void StoreIndicator(const HostVar& var, SQLLEN value) {
    const std::optional<Indicator>& indicator = var.indicator;
    if (!indicator || (indicator->length != 2 && indicator->length != 4)) {
        return;
    }
    bool big = indicator->format == kBinaryUnsignedBig || indicator->format == kBinarySignedBig;
    PutBinary(indicator->address, indicator->length, static_cast<std::int64_t>(value), big);
}

// The host variable's number goes in as the message insert. The result is kRaised, while a failed
// driver call is handed back with its own return code and no message from here.
SQLRETURN RaiseMove(DBCHANDLE queue, const char* state, const char* text, const HostVar& var) {
    std::string number = std::to_string(var.number);
    DBCRegisterMsgS(queue, state, 0, DBC_ERROR, text, number.c_str());
    return kRaised;
}

bool IsDatetimeColumn(SQLLEN type) {
    return type == SQL_DATE || type == SQL_TYPE_DATE || type == SQL_TIME ||
           type == SQL_TYPE_TIME || type == SQL_TIMESTAMP || type == SQL_TYPE_TIMESTAMP;
}

// A date, time or timestamp column into a binary host variable: the ODBC
// structure of the column's type.
SQLRETURN MoveDatetime(DBCHANDLE queue, SQLHSTMT statement, SQLUSMALLINT column, HostVar& var,
                       SQLLEN type) {
    // The caller has already tested IsDatetimeColumn, so whatever is neither date nor time is a
    // timestamp.
    SQLSMALLINT c_type = SQL_C_TYPE_TIMESTAMP;
    SQLLEN size = sizeof(SQL_TIMESTAMP_STRUCT);
    if (type == SQL_DATE || type == SQL_TYPE_DATE) {
        c_type = SQL_C_TYPE_DATE;
        size = sizeof(SQL_DATE_STRUCT);
    } else if (type == SQL_TIME || type == SQL_TYPE_TIME) {
        c_type = SQL_C_TYPE_TIME;
        size = sizeof(SQL_TIME_STRUCT);
    }
    // Sized for the largest of the three structures. Fetching here first lets the length be
    // checked before the host variable is touched.
    unsigned char work[sizeof(SQL_TIMESTAMP_STRUCT)] = {};
    SQLLEN got = 0;
    SQLRETURN rc = SQLGetData(statement, column, c_type, work, sizeof work, &got);
    if (!SQL_SUCCEEDED(rc)) {
        return rc;
    }
    if (got == SQL_NULL_DATA && !var.indicator) {
        return RaiseMove(queue, "22002", "Null value fetched without an indicator variable: ",
                         var);
    }
    // A null leaves the host variable's bytes as they were; only the indicator changes.
    if (got != SQL_NULL_DATA) {
        if (var.length < size) {
            return RaiseMove(queue, "22003", "Host variable too short for the value: ", var);
        }
        std::memcpy(var.address, work, static_cast<size_t>(size));
        // The indicator gets the structure's size, 6 for a date, even if the host variable is
        // longer.
        got = size;
    }
    StoreIndicator(var, got);
    return rc;
}

SQLRETURN MoveText(DBCHANDLE queue, SQLHSTMT statement, SQLUSMALLINT column, HostVar& var,
                   unsigned flags) {
    // One byte more than the host variable, for the terminator the driver adds: five characters
    // fill a host variable of length 5 only if the buffer has 6.
    std::vector<char> buffer(static_cast<size_t>(var.length) + 1);
    SQLLEN got = 0;
    SQLRETURN rc = SQLGetData(statement, column, SQL_C_CHAR, buffer.data(),
                              static_cast<SQLLEN>(buffer.size()), &got);
    if (!SQL_SUCCEEDED(rc)) {
        return rc;
    }
    if (got == SQL_NULL_DATA && !var.indicator) {
        return RaiseMove(queue, "22002", "Null value fetched without an indicator variable: ",
                         var);
    }
    // Blanking first pads short values, "AB" in five bytes becoming "AB" and three spaces, and
    // leaves a null as all spaces.
    std::memset(var.address, ' ', static_cast<size_t>(var.length));
    if (got != SQL_NULL_DATA) {
        // The driver reports the full length even when it cut the text: 8 characters for a 5-byte
        // host variable give got 8 and count 5. SQL_NO_TOTAL is negative and would turn into a
        // huge size_t, so it is handled apart.
        size_t count = got == SQL_NO_TOTAL ? static_cast<size_t>(var.length)
                                           : std::min<size_t>(static_cast<size_t>(got),
                                                              static_cast<size_t>(var.length));
        std::memcpy(var.address, buffer.data(), count);
    }
    // Converted after the padding, so that the fill spaces become EBCDIC too.
    if (flags & kFlagEbcdic) {
        ks_asc2ebc(var.address, var.length);
    }
    StoreIndicator(var, got);
    return rc;
}

// The length a number's indicator receives: the width of the C type the
// value travels in (a double for decimals).
SQLLEN NumberWidth(int sql_type) {
    switch (sql_type) {
        case SQL_INTEGER:
        case SQL_REAL:
            return 4;
        case SQL_SMALLINT:
            return 2;
        case SQL_TINYINT:
            return 1;
        default:
            return 8;
    }
}

// A decimal text with at most the digits a decimal holds: digits after the
// point beyond them go (no host variable keeps as many, and rounding half
// away from zero reads only the first dropped digit).
std::string_view SignificantPart(std::string_view text) {
    // Text with an exponent is returned whole, since a cut would lose the exponent and change the
    // magnitude.
    size_t point = text.find('.');
    if (point == std::string_view::npos || text.find_first_of("eE") != std::string_view::npos) {
        return text;
    }
    int significant = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Signs, the point and leading zeros do not count: 0.00123 has three significant digits.
        if (c < '0' || c > '9' || (significant == 0 && c == '0')) {
            continue;
        }
        // Were kMaxDigits 4, "12.3456" would be cut at the 5 to "12.34". If the limit is passed
        // before the point, the whole text goes on, because dropping integer digits would change
        // the value.
        if (++significant > cobol::kMaxDigits) {
            return i > point ? text.substr(0, i) : text;
        }
    }
    return text;
}

SQLRETURN MoveNumber(DBCHANDLE queue, SQLHSTMT statement, SQLUSMALLINT column, HostVar& var,
                     unsigned flags) {
    char text[kNumberTextCapacity] = {};
    SQLLEN got = 0;
    SQLRETURN rc = SQLGetData(statement, column, SQL_C_CHAR, text, sizeof text, &got);
    if (!SQL_SUCCEEDED(rc)) {
        return rc;
    }
    // Tested before got serves as a text length, as SQL_NULL_DATA is negative. The number in the
    // host variable stays unchanged.
    if (got == SQL_NULL_DATA) {
        if (!var.indicator) {
            return RaiseMove(queue, "22002",
                             "Null value fetched without an indicator variable: ", var);
        }
        StoreIndicator(var, got);
        return rc;
    }
    // The terminator takes one byte, so 4095 characters is the longest text accepted; a got of
    // 4096 already means truncation.
    if (got == SQL_NO_TOTAL || got >= kNumberTextCapacity) {
        // A text the buffer could not hold: never a cut number.
        return RaiseMove(queue, "22003", "Numeric value out of range for host variable ", var);
    }
    cobol::Decimal value;
    cobol::ConvertStatus status =
        cobol::ParseDecimal(SignificantPart(std::string_view(text, static_cast<size_t>(got))), value);
    // Storing replaces the parse status, so the checks below cover both steps. On failure neither
    // the host variable nor the indicator is written.
    if (status == cobol::ConvertStatus::kOk) {
        status = StoreHostNumber(var, flags, value);
    }
    if (status == cobol::ConvertStatus::kOutOfRange) {
        return RaiseMove(queue, "22003", "Numeric value out of range for host variable ", var);
    }
    if (status != cobol::ConvertStatus::kOk) {
        return RaiseMove(queue, cobol::SqlState(status),
                         "Column value not convertible for host variable ", var);
    }
    // The width follows the SQL type, not var.length: a packed decimal of 5 bytes still reports 8.
    StoreIndicator(var, NumberWidth(var.sql_type));
    return rc;
}

}  // namespace

SQLRETURN MoveColumn(DBCHANDLE queue, SQLHSTMT statement, SQLUSMALLINT column, HostVar& var,
                     unsigned flags) {
    SQLLEN type = 0;
    // The concise type tells date, time and timestamp apart, where the verbose SQL_DESC_TYPE gives
    // one datetime code for all three.
    SQLRETURN rc = SQLColAttribute(statement, column, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr,
                                   &type);
    if (!SQL_SUCCEEDED(rc)) {
        return rc;
    }
    // Only a binary host variable takes the ODBC structure; a character one receives the same
    // column as text through MoveText.
    if (var.c_type == SQL_C_BINARY && IsDatetimeColumn(type)) {
        return MoveDatetime(queue, statement, column, var, type);
    }
    if (IsCharacterType(var.sql_type)) {
        return MoveText(queue, statement, column, var, flags);
    }
    if (IsExactDecimalType(var.sql_type) || IsIntegerType(var.sql_type) ||
        IsFloatingType(var.sql_type)) {
        return MoveNumber(queue, statement, column, var, flags);
    }
    SQLLEN got = 0;
    // What remains, such as datetime host variables or binary ones on other columns, is written by
    // the driver straight into the host variable, with no padding or EBCDIC step.
    rc = SQLGetData(statement, column, var.c_type == 0 ? SQL_C_DEFAULT : var.c_type, var.address,
                    var.length, &got);
    if (SQL_SUCCEEDED(rc)) {
        StoreIndicator(var, got);
    }
    return rc;
}

}  // namespace ks::esql
