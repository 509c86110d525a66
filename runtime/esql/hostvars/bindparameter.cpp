// Host variables bound as ODBC parameters: integers, texts and numbers, NULL by the indicator.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "lib/base/text/ebcdic.h"
#include "lib/dbc/messages/msgqueue.h"
#include "runtime/esql/hostvars/binding.h"
#include "runtime/esql/hostvars/hostvalue.h"
#include "runtime/esql/layout/areas.h"
#include "runtime/esql/layout/byteorder.h"

namespace ks::esql {

namespace {

// Turns a host variable into a bound ODBC input parameter. BindHostVar looks at the indicator
// first and then chooses by SQL type between text, number and plain bytes. ODBC reads bound
// buffers only when the statement is executed, so converted values and their lengths are kept in
// the HostVar itself, which must neither move nor be destroyed before then. A value that cannot be
// converted is registered in the queue and answered with kRaised; results of the driver are
// returned as they come.
SQLRETURN RaiseConversion(DBCHANDLE queue, cobol::ConvertStatus status, const HostVar& var) {
    std::string number = std::to_string(var.number);
    if (status == cobol::ConvertStatus::kOutOfRange) {
        DBCRegisterMsgS(queue, "22003", 0, DBC_ERROR,
                        "Numeric value out of range for host variable ", number.c_str());
    } else {
        DBCRegisterMsgS(queue, cobol::SqlState(status), 0, DBC_ERROR,
                        "Invalid value in host variable ", number.c_str());
    }
    return kRaised;
}

bool IndicatorSaysNull(const HostVar& var) {
    const std::optional<Indicator>& indicator = var.indicator;
    // Without an indicator, or with one that is not 2 or 4 bytes long, the value counts as
    // present.
    if (!indicator || (indicator->length != 2 && indicator->length != 4)) {
        return false;
    }
    // The format only settles the byte order here; signed and unsigned forms are treated alike.
    bool big = indicator->format == kBinaryUnsignedBig || indicator->format == kBinarySignedBig;
    return GetBinary(indicator->address, indicator->length, big) < 0;
}

template <typename T>
SQLRETURN BindInteger(DBCHANDLE queue, SQLHSTMT statement, SQLUSMALLINT number, HostVar& var,
                      const HostNumber& host, SQLSMALLINT c_type, SQLULEN digits) {
    std::int64_t value = 0;
    // The limits of T are checked before narrowing, so the cast below cannot cut the value. For
    // SQL_SMALLINT they are -32768 and 32767, and 40000 does not get through.
    cobol::ConvertStatus status = cobol::IntegerValue(host.integer, std::numeric_limits<T>::min(),
                                                      std::numeric_limits<T>::max(), value);
    if (status != cobol::ConvertStatus::kOk) {
        return RaiseConversion(queue, status, var);
    }
    T narrow = static_cast<T>(value);
    std::memcpy(var.value, &narrow, sizeof narrow);
    var.length_or_indicator = sizeof narrow;
    return SQLBindParameter(statement, number, SQL_PARAM_INPUT, c_type, var.sql_type, digits, 0,
                            var.value, sizeof narrow, &var.length_or_indicator);
}

SQLRETURN BindText(SQLHSTMT statement, SQLUSMALLINT number, HostVar& var, unsigned flags) {
    // A precision can shorten the text but not lengthen it: precision 10 with length 30 takes 10
    // bytes, and precision 0 takes all 30.
    int width = var.precision > 0 ? std::min(var.precision, var.length) : var.length;
    var.text.assign(reinterpret_cast<const char*>(var.address), static_cast<size_t>(width));
    // Has to come before trimming, because the EBCDIC blank is a different byte from the one
    // searched for.
    if (flags & kFlagEbcdic) {
        ks_ebc2asc(var.text.data(), width);
    }
    size_t end = var.text.find_last_not_of(' ');
    // "AB" followed by three blanks is sent with length 2. A text of blanks alone keeps one, so it
    // is not sent as an empty string.
    var.text.resize(end == std::string::npos ? 1 : end + 1);
    if (var.text.empty()) {
        var.text = " ";
    }
    auto length = static_cast<SQLLEN>(var.text.size());
    var.length_or_indicator = length;
    return SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, var.sql_type,
                            static_cast<SQLULEN>(length), static_cast<SQLSMALLINT>(var.scale),
                            var.text.data(), length, &var.length_or_indicator);
}

SQLRETURN BindNumber(DBCHANDLE queue, SQLHSTMT statement, SQLUSMALLINT number, HostVar& var,
                     unsigned flags) {
    HostNumber host;
    // The number is decoded once into a common form, whatever its host format; the SQL type alone
    // then picks the C type for the driver.
    cobol::ConvertStatus status = ReadHostNumber(var, flags, host);
    if (status != cobol::ConvertStatus::kOk) {
        return RaiseConversion(queue, status, var);
    }
    switch (var.sql_type) {
        case SQL_INTEGER:
            return BindInteger<std::int32_t>(queue, statement, number, var, host, SQL_C_SLONG, 10);
        case SQL_SMALLINT:
            return BindInteger<std::int16_t>(queue, statement, number, var, host, SQL_C_SSHORT, 5);
        case SQL_TINYINT:
            return BindInteger<std::int8_t>(queue, statement, number, var, host, SQL_C_STINYINT, 3);
        case SQL_BIGINT:
            return BindInteger<std::int64_t>(queue, statement, number, var, host, SQL_C_SBIGINT,
                                             19);
        case SQL_NUMERIC:
        case SQL_DECIMAL: {
            // Exact decimal text: every digit of the host variable reaches the
            // database, also beyond the fifteen a double keeps.
            var.text = DecimalText(host);
            var.length_or_indicator = static_cast<SQLLEN>(var.text.size());
            // The column size must cover the digits really present, also where the description
            // gives no precision: precision 0 with a count of 5 gives 5. It is at least 1.
            int digits = std::max({var.precision, host.integer.count, 1});
            return SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, var.sql_type,
                                    static_cast<SQLULEN>(digits),
                                    static_cast<SQLSMALLINT>(std::max(host.scale, 0)),
                                    var.text.data(), var.length_or_indicator,
                                    &var.length_or_indicator);
        }
        // Bound as a float of its own, with 7 digits, rather than through the double of the
        // default case.
        case SQL_REAL: {
            auto value = static_cast<float>(DoubleOf(host));
            std::memcpy(var.value, &value, sizeof value);
            var.length_or_indicator = sizeof value;
            return SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_FLOAT, SQL_REAL, 7,
                                    0, var.value, sizeof value, &var.length_or_indicator);
        }
        // Takes the remaining floating types, SQL_FLOAT included, and declares each of them to the
        // driver as SQL_DOUBLE.
        default: {
            double value = DoubleOf(host);
            std::memcpy(var.value, &value, sizeof value);
            var.length_or_indicator = sizeof value;
            return SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE,
                                    15, 0, var.value, sizeof value, &var.length_or_indicator);
        }
    }
}

}  // namespace

SQLRETURN BindHostVar(DBCHANDLE queue, SQLHSTMT statement, SQLUSMALLINT number, HostVar& var,
                      unsigned flags) {
    // Must precede every conversion: a variable marked NULL may hold bytes that are no valid
    // number, and reading them would raise an error for a value nobody wants.
    if (IndicatorSaysNull(var)) {
        // The host variable's bytes need not hold a value of its form then.
        var.text = " ";
        // SQL_NULL_DATA is what makes the parameter NULL; the single blank only gives the driver a
        // valid buffer. The SQL type stays that of the variable, with a size of at least 1.
        var.length_or_indicator = SQL_NULL_DATA;
        return SQLBindParameter(statement, number, SQL_PARAM_INPUT, SQL_C_CHAR, var.sql_type,
                                static_cast<SQLULEN>(std::max(var.precision, 1)),
                                static_cast<SQLSMALLINT>(var.scale), var.text.data(), 1,
                                &var.length_or_indicator);
    }
    if (IsCharacterType(var.sql_type)) {
        return BindText(statement, number, var, flags);
    } else if (IsExactDecimalType(var.sql_type) || IsIntegerType(var.sql_type) ||
               IsFloatingType(var.sql_type)) {
        return BindNumber(queue, statement, number, var, flags);
    }
    // Here the driver is given the program's own storage and not a copy, so it sends the bytes
    // that are there at execution.
    var.length_or_indicator = var.length;
    return SQLBindParameter(statement, number, SQL_PARAM_INPUT, var.c_type, var.sql_type,
                              static_cast<SQLULEN>(var.precision),
                              static_cast<SQLSMALLINT>(var.scale), var.address, var.length,
                              &var.length_or_indicator);
}

}  // namespace ks::esql
