// Parameters of the exact and approximate numeric SQL types. A number that
// the parameter's type cannot hold is refused ("22003"); a fraction cut off
// an integer parameter is reported ("01S07").
#include <cmath>
#include <limits>

#include "brisant/driver/convert/outcome.h"
#include "brisant/driver/convert/parameter/paramconvert_families.h"
#include "lib/odbc/defaultctype.h"

namespace ks::driver::convert {

namespace {

// Doubles hold every integer up to 2^53 exactly.
constexpr std::int64_t kExactDouble = std::int64_t{1} << 53;

bool HeldByDouble(std::int64_t integer) {
    return integer >= -kExactDouble && integer <= kExactDouble;
}

// The C type SQL_C_DEFAULT stands for with a number parameter of
// `sql_type`: ODBC's default, but the byte of a TINYINT read unsigned.
SQLSMALLINT DefaultFor(SQLSMALLINT sql_type) {
    return sql_type == SQL_TINYINT ? SQL_C_UTINYINT : odbc::DefaultCTypeOf(sql_type);
}

ParameterSource Resolved(SQLSMALLINT sql_type, ParameterSource source) {
    if (source.c_type == SQL_C_DEFAULT) {
        source.c_type = DefaultFor(sql_type);
    }
    return source;
}

// The range of an integer parameter's type: from `low` to below `limit`.
void RangeOf(SQLSMALLINT sql_type, double& low, double& limit) {
    switch (sql_type) {
        case SQL_BIT:
            low = 0;
            limit = 2;
            return;
        case SQL_TINYINT:  // signed or unsigned, as the column has it
            low = -128;
            limit = 256;
            return;
        case SQL_SMALLINT:
            low = -32768;
            limit = 32768;
            return;
        case SQL_INTEGER:
            low = -std::ldexp(1.0, 31);
            limit = std::ldexp(1.0, 31);
            return;
        default:  // SQL_BIGINT
            low = -std::ldexp(1.0, 63);
            limit = std::ldexp(1.0, 63);
            return;
    }
}

}  // namespace

DBCRETURN ParamToInteger(DBCHANDLE queue, SQLSMALLINT sql_type, const ParameterSource& source,
                         DBCVALUE& value) {
    ParamNumber number;
    if (!ReadParamNumber(queue, Resolved(sql_type, source), number)) {
        return DBC_ERROR;
    }
    double low = 0;
    double limit = 0;
    RangeOf(sql_type, low, limit);
    const double whole = std::trunc(number.real);
    // Every 64-bit integer is a BIGINT, the largest too (whose double is 2^63).
    const bool bigint = number.integral && sql_type == SQL_BIGINT;
    if (!bigint && (!std::isfinite(number.real) || whole < low || whole >= limit)) {
        RegisterOutOfRange(queue);
        return DBC_ERROR;
    }
    // A whole number read as a double beyond 2^53 may already be rounded.
    if (!number.integral && std::fabs(whole) > static_cast<double>(kExactDouble)) {
        RegisterOutOfRange(queue);
        return DBC_ERROR;
    }
    const std::int64_t integer =
        number.integral ? number.integer : static_cast<std::int64_t>(whole);
    // A BIGINT beyond 32 bits travels as an exact decimal.
    ks::dbc::SetExactInteger(&value, integer);
    if (!number.integral && whole != number.real) {
        RegisterFractionCut(queue);
        return DBC_SUCCESS_WITH_INFO;
    }
    return DBC_SUCCESS;
}

DBCRETURN ParamToDouble(DBCHANDLE queue, SQLSMALLINT sql_type, const ParameterSource& source,
                        DBCVALUE& value) {
    ParamNumber number;
    if (!ReadParamNumber(queue, Resolved(sql_type, source), number)) {
        return DBC_ERROR;
    }
    // Exact numbers of more digits than a double holds stay exact.
    const bool exact_type = sql_type == SQL_NUMERIC || sql_type == SQL_DECIMAL;
    if (exact_type && number.integral && !HeldByDouble(number.integer)) {
        ks::dbc::SetExactInteger(&value, number.integer);
        return DBC_SUCCESS;
    }
    if (exact_type && number.exact && ks::dbc::ExactDigits(number.decimal) > ks::dbc::kDoubleDigits) {
        ks::dbc::SetDecimal(&value, number.decimal);
        return DBC_SUCCESS;
    }
    // An integer the double would round is refused rather than changed.
    const bool beyond_integers = source.c_type == SQL_C_UBIGINT && !number.integral;
    if ((number.integral && !HeldByDouble(number.integer)) || beyond_integers ||
        !std::isfinite(number.real)) {
        RegisterOutOfRange(queue);
        return DBC_ERROR;
    }
    value.type = DBC_VALUE_DOUBLE;
    value.data.f = number.real;
    return DBC_SUCCESS;
}

}  // namespace ks::driver::convert
