// Parameter data of every C type into the engine's values, by the
// parameter's SQL type: the value sent and the SQLSTATEs.
#include <cmath>
#include <cstdint>
#include <limits>

#include "brisant/driver/convert/parameter/paramconvert.h"
#include "tests/driverconvert/convert_fixture.h"

namespace {

using ks::driver::convert::ConvertParameterValue;
using ks::driver::convert::ParameterSource;
using namespace ks::test::driverconvert;

// One row: the first five fields after the name go into the conversion, the last three are what
// has to come out of it. Rows are filled by position, so the order of the fields matters.
struct ParamCase {
    // Put into the trace of a failure, which is the only way to tell which row of the table went
    // wrong.
    const char* name;
    SQLSMALLINT sql_type;  // of the IPD
    SQLSMALLINT c_type;    // of the APD
    // The buffer exactly as an application would hold it, including a terminator where the row
    // needs one.
    Bytes data;
    // Counted in bytes, not characters: the three UTF-16 units of "wide as text" have length 6.
    // SQL_NTS means up to the NUL, and another negative number such as -5 is refused with HY090.
    // Rows with numbers or date structures pass 0 and still convert, as their C type settles the
    // size.
    SQLLEN length;
    // Places the decimal point of a SQL_C_NUMERIC value: a magnitude of 12345 with scale 2 is
    // 123.45. Rows of other C types leave it 0.
    SQLSMALLINT scale;
    // The rows use 0 for a clean conversion, 1 when a value is sent but digits were cut off, and
    // -1 for an error.
    DBCRETURN code;
    // Compared with the joined result of States(), so "" demands that no record was left at all.
    const char* states;
    Value expected;  // null after an error
};

// Builds an expected interval. The first two arguments are the codes of the leading and the
// trailing field: the rows have 4 and 3 for day to hour, and the same code twice for a single
// field, such as 6 and 6 for years. A negative interval has the minus on its fields, so minus 2
// days 3 hours is written as day -2 and hour -3.
Value Interval(std::int16_t start, std::int16_t end, std::int32_t year, std::int32_t month,
               std::int32_t day, std::int32_t hour, std::int32_t minute, std::int32_t second,
               std::int32_t fraction) {
    return Value::Interval({start, end, year, month, day, hour, minute, second, fraction});
}

// The application's form of an interval keeps unsigned amounts and a separate sign.
// DayToHour(SQL_TRUE, 2, 3) therefore has to arrive as day -2 and hour -3, with the sign moved
// into both fields.
SQL_INTERVAL_STRUCT DayToHour(SQLSMALLINT sign, SQLUINTEGER day, SQLUINTEGER hour) {
    SQL_INTERVAL_STRUCT interval{};
    interval.interval_type = SQL_IS_DAY_TO_HOUR;
    interval.interval_sign = sign;
    interval.intval.day_second.day = day;
    interval.intval.day_second.hour = hour;
    // Fields the type does not name are not taken.
    interval.intval.day_second.minute = 59;
    return interval;
}

// `type` may be a number the enumeration does not name.
SQL_INTERVAL_STRUCT OfType(int type, SQLUINTEGER day) {
    SQL_INTERVAL_STRUCT interval{};
    // Copying the bytes puts a number such as 99 into the field without converting it to the
    // enumeration first. This relies on the enumeration being as wide as an int.
    std::memcpy(&interval.interval_type, &type, sizeof type);
    // Unsigned, so it can exceed what the engine's signed 32-bit field takes: 3000000000 is above
    // 2147483647 and that row expects 22015. The sign field stays zero, which means positive.
    interval.intval.day_second.day = day;
    return interval;
}

// The magnitude is little-endian: {0x39, 0x30} is 0x3039, or 12345. A sign of 1 is positive and 0
// negative, so Numeric(0, {0x39, 0x30}) with a row scale of 2 becomes "-123.45".
SQL_NUMERIC_STRUCT Numeric(SQLCHAR sign, Bytes magnitude) {
    SQL_NUMERIC_STRUCT numeric{};
    // The same for all rows, even the one whose magnitude has 18 digits and is expected back in
    // full, so this field must not limit the digits taken.
    numeric.precision = 10;
    numeric.scale = 7;  // the APD's scale counts, not this one
    numeric.sign = sign;
    // The magnitude may have at most 16 bytes, the size of val. Shorter ones leave the high bytes
    // at the zero set above, which is what makes them small numbers.
    std::memcpy(numeric.val, magnitude.data(), magnitude.size());
    return numeric;
}

// Builds the whole table anew for the caller, grouped by the SQL type of the parameter. Within a
// group the C types vary, so the same source data can be followed through several targets: the
// bytes of 12345 with scale 2 become text, an integer cut to 123, and the double 123.45.
std::vector<ParamCase> ParamCases() {
    // Typed as the length field is, which lets it stand in the braces of a row without narrowing.
    // A row that uses it needs a NUL in its data, because nothing else tells the conversion where
    // to stop; "wide to nul" has it in the middle and must lose the c behind it.
    constexpr SQLLEN kNts = SQL_NTS;
    // 9007199254740992, from where on a double can no longer hold every integer. The next one,
    // 9007199254740993, has no double of its own, so the rows expect it as an exact decimal for
    // BIGINT and as a 22003 error for DOUBLE.
    const auto two53 = std::int64_t{1} << 53;
    // A leap day with half a second, counted in billionths. It converts whole to a timestamp and
    // to text ending in ".5", but a date target would lose the time and a time target the
    // fraction, and both of those rows expect 22008 rather than a silent cut.
    const SQL_TIMESTAMP_STRUCT stamp{2024, 2, 29, 10, 20, 30, 500000000};
    // With a time of zero nothing is lost in a date, so this one converts to 1999-01-05 where the
    // stamp above is refused.
    const SQL_TIMESTAMP_STRUCT midnight{1999, 1, 5, 0, 0, 0, 0};
    // The states follow the kind of failure: 07006 for a pair of types with no conversion, 22018
    // for text that does not read as the target, 22003 for a number out of range, 22008 for an
    // impossible or lossy date or time. Cutting a fraction is only a warning, 01S07. For DECIMAL
    // and NUMERIC the digit count picks the engine type: 1234567890123.45 with 15 digits is a
    // double, the 18-digit rows are exact decimals, and 1234567890123456789.5 is a double again.
    return {
        // Character parameters
        {"char as text", SQL_VARCHAR, SQL_C_CHAR, Z("abc"), kNts, 0, 0, "", Value::Char("abc")},
        {"char by length", SQL_CHAR, SQL_C_CHAR, Z("abc"), 2, 0, 0, "", Value::Char("ab")},
        {"negative length", SQL_CHAR, SQL_C_CHAR, Z("abc"), -5, 0, -1, "HY090", Value::Null()},
        {"binary as text", SQL_LONGVARCHAR, SQL_C_BINARY, Bytes{'a', 0, 'b'}, 3, 0, 0, "",
         Value::Char(std::string("a\0b", 3))},
        {"wide as text", SQL_VARCHAR, SQL_C_WCHAR, WideBytes(u"\u00E4\u20AC!"), 6, 0, 0, "",
         Value::Char("\xE4\x80!")},
        {"wide to nul", SQL_WVARCHAR, SQL_C_WCHAR, WideBytes(std::u16string(u"ab\0c", 4)), kNts, 0,
         0, "", Value::Char("ab")},
        {"wide beyond the code page", SQL_VARCHAR, SQL_C_WCHAR, WideBytes(u"\u4E2D"), 2, 0, -1,
         "22018", Value::Null()},
        {"slong as text", SQL_VARCHAR, SQL_C_SLONG, ImageOf<std::int32_t>(-5), 0, 0, 0, "",
         Value::Char("-5")},
        {"ulong as text", SQL_VARCHAR, SQL_C_ULONG, ImageOf<std::uint32_t>(4294967295u), 0, 0, 0,
         "", Value::Char("4294967295")},
        {"ubigint as text", SQL_VARCHAR, SQL_C_UBIGINT, ImageOf<std::uint64_t>(UINT64_MAX), 0, 0, 0,
         "", Value::Char("18446744073709551615")},
        {"double as text", SQL_VARCHAR, SQL_C_DOUBLE, ImageOf(0.1), 0, 0, 0, "",
         Value::Char("0.1")},
        {"numeric as exact text", SQL_VARCHAR, SQL_C_NUMERIC, ImageOf(Numeric(0, {0x39, 0x30})), 0,
         2, 0, "", Value::Char("-123.45")},
        {"date as blank-padded text", SQL_VARCHAR, SQL_C_TYPE_DATE,
         ImageOf(SQL_DATE_STRUCT{1999, 1, 5}), 0, 0, 0, "", Value::Char("1999- 1- 5")},
        {"time as text", SQL_VARCHAR, SQL_C_TIME, ImageOf(SQL_TIME_STRUCT{1, 2, 3}), 0, 0, 0, "",
         Value::Char(" 1: 2: 3")},
        {"timestamp keeps its fraction", SQL_VARCHAR, SQL_C_TYPE_TIMESTAMP, ImageOf(stamp), 0, 0, 0,
         "", Value::Char("2024- 2-29 10:20:30.5")},
        {"interval is no text", SQL_VARCHAR, SQL_C_INTERVAL_DAY, ImageOf(OfType(SQL_IS_DAY, 1)), 0,
         0, -1, "07006", Value::Null()},
        // Binary parameters
        {"bytes", SQL_VARBINARY, SQL_C_BINARY, Bytes{1, 0, 2}, 3, 0, 0, "",
         Value::Binary({1, 0, 2})},
        {"hex text", SQL_BINARY, SQL_C_CHAR, Z("0A0b"), kNts, 0, 0, "",
         Value::Binary({0x0A, 0x0B})},
        {"hex wide text", SQL_BINARY, SQL_C_WCHAR, WideBytes(u"FF00"), 8, 0, 0, "",
         Value::Binary({0xFF, 0x00})},
        {"long hex text is not cut", SQL_LONGVARBINARY, SQL_C_CHAR,
         TextBytes(std::string(1000, 'A')), 1000, 0, 0, "", Value::Binary(Bytes(500, 0xAA))},
        {"no hex digit", SQL_BINARY, SQL_C_CHAR, Z("0G"), kNts, 0, -1, "22018", Value::Null()},
        {"lone hex digit", SQL_BINARY, SQL_C_CHAR, Z("0A0"), kNts, 0, -1, "22018", Value::Null()},
        {"number is no binary", SQL_BINARY, SQL_C_SLONG, ImageOf<std::int32_t>(1), 0, 0, -1,
         "07006", Value::Null()},
        // Integer parameters
        {"int min", SQL_INTEGER, SQL_C_SLONG, ImageOf<std::int32_t>(INT32_MIN), 0, 0, 0, "",
         Value::Integer(INT32_MIN)},
        {"2^31 is no integer", SQL_INTEGER, SQL_C_SBIGINT, ImageOf<std::int64_t>(2147483648), 0, 0,
         -1, "22003", Value::Null()},
        {"ulong max is no integer", SQL_INTEGER, SQL_C_ULONG, ImageOf<std::uint32_t>(UINT32_MAX), 0,
         0, -1, "22003", Value::Null()},
        {"double cut", SQL_INTEGER, SQL_C_DOUBLE, ImageOf(2.7), 0, 0, 1, "01S07",
         Value::Integer(2)},
        {"nan is no integer", SQL_INTEGER, SQL_C_DOUBLE, ImageOf(std::nan("")), 0, 0, -1, "22003",
         Value::Null()},
        {"text integer", SQL_INTEGER, SQL_C_CHAR, Z(" 42 "), kNts, 0, 0, "", Value::Integer(42)},
        {"text no number", SQL_INTEGER, SQL_C_CHAR, Z("4x"), kNts, 0, -1, "22018", Value::Null()},
        {"numeric cut", SQL_INTEGER, SQL_C_NUMERIC, ImageOf(Numeric(1, {0x39, 0x30})), 0, 2, 1,
         "01S07", Value::Integer(123)},
        {"default of integer", SQL_INTEGER, SQL_C_DEFAULT, ImageOf<std::int32_t>(-9), 0, 0, 0, "",
         Value::Integer(-9)},
        {"default of tinyint", SQL_TINYINT, SQL_C_DEFAULT, ImageOf<unsigned char>(200), 0, 0, 0, "",
         Value::Integer(200)},
        {"default of smallint", SQL_SMALLINT, SQL_C_DEFAULT, ImageOf<std::int16_t>(-300), 0, 0, 0,
         "", Value::Integer(-300)},
        {"40000 is no smallint", SQL_SMALLINT, SQL_C_SLONG, ImageOf<std::int32_t>(40000), 0, 0, -1,
         "22003", Value::Null()},
        {"2 is no bit", SQL_BIT, SQL_C_SLONG, ImageOf<std::int32_t>(2), 0, 0, -1, "22003",
         Value::Null()},
        {"bit", SQL_BIT, SQL_C_BIT, ImageOf<unsigned char>(1), 0, 0, 0, "", Value::Integer(1)},
        {"date is no integer", SQL_INTEGER, SQL_C_TYPE_DATE, ImageOf(SQL_DATE_STRUCT{1, 1, 1}), 0,
         0, -1, "07006", Value::Null()},
        // BIGINT parameters
        {"small bigint", SQL_BIGINT, SQL_C_SBIGINT, ImageOf<std::int64_t>(5), 0, 0, 0, "",
         Value::Integer(5)},
        // Beyond 32 bits a BIGINT is an exact decimal, to the last digit.
        {"bigint 2^53", SQL_BIGINT, SQL_C_SBIGINT, ImageOf(two53), 0, 0, 0, "",
         Value::Decimal(two53, 0)},
        {"bigint beyond 2^53", SQL_BIGINT, SQL_C_SBIGINT, ImageOf(two53 + 1), 0, 0, 0, "",
         Value::Decimal(two53 + 1, 0)},
        {"bigint min", SQL_BIGINT, SQL_C_DEFAULT, ImageOf<std::int64_t>(INT64_MIN), 0, 0, 0, "",
         Value::Decimal(INT64_MIN, 0)},
        {"bigint max", SQL_BIGINT, SQL_C_SBIGINT, ImageOf<std::int64_t>(INT64_MAX), 0, 0, 0, "",
         Value::Decimal(INT64_MAX, 0)},
        {"bigint text a double would round", SQL_BIGINT, SQL_C_CHAR, Z("9007199254740993"), kNts, 0,
         0, "", Value::Decimal(9007199254740993, 0)},
        {"bigint text", SQL_BIGINT, SQL_C_CHAR, Z("-4294967296"), kNts, 0, 0, "",
         Value::Decimal(-4294967296, 0)},
        {"ubigint beyond bigint", SQL_BIGINT, SQL_C_UBIGINT, ImageOf<std::uint64_t>(UINT64_MAX), 0,
         0, -1, "22003", Value::Null()},
        {"double cut to bigint", SQL_BIGINT, SQL_C_DOUBLE, ImageOf(-2.7), 0, 0, 1, "01S07",
         Value::Integer(-2)},
        {"1e19 is no bigint", SQL_BIGINT, SQL_C_DOUBLE, ImageOf(1e19), 0, 0, -1, "22003",
         Value::Null()},
        // DECIMAL and NUMERIC of more digits than a double holds: exact
        {"18 digits as text", SQL_DECIMAL, SQL_C_CHAR, Z("999999999999999999"), kNts, 0, 0, "",
         Value::Decimal(999999999999999999, 0)},
        {"-18 digits as text", SQL_NUMERIC, SQL_C_CHAR, Z(" -999999999999999999 "), kNts, 0, 0, "",
         Value::Decimal(-999999999999999999, 0)},
        {"16.2 digits as text", SQL_DECIMAL, SQL_C_CHAR, Z("-9999999999999999.99"), kNts, 0, 0, "",
         Value::Decimal(-999999999999999999, 2)},
        {"18 fraction digits as text", SQL_DECIMAL, SQL_C_CHAR, Z("-0.123456789012345678"), kNts,
         0, 0, "", Value::Decimal(-123456789012345678, 18)},
        {"18 digits as sbigint", SQL_NUMERIC, SQL_C_SBIGINT,
         ImageOf<std::int64_t>(-999999999999999999), 0, 0, 0, "",
         Value::Decimal(-999999999999999999, 0)},
        {"18 digits as numeric struct", SQL_NUMERIC, SQL_C_NUMERIC,
         ImageOf(Numeric(1, {0xFF, 0xFF, 0x63, 0xA7, 0xB3, 0xB6, 0xE0, 0x0D})), 0, 18, 0, "",
         Value::Decimal(999999999999999999, 18)},
        {"15 digits stay a double", SQL_DECIMAL, SQL_C_CHAR, Z("1234567890123.45"), kNts, 0, 0,
         "", Value::Double(1234567890123.45)},
        {"19 digits as text are a double", SQL_DECIMAL, SQL_C_CHAR, Z("1234567890123456789.5"),
         kNts, 0, 0, "", Value::Double(1234567890123456789.5)},
        // Approximate and exact numeric parameters
        {"double", SQL_DOUBLE, SQL_C_DOUBLE, ImageOf(0.1), 0, 0, 0, "", Value::Double(0.1)},
        {"float widened", SQL_FLOAT, SQL_C_FLOAT, ImageOf(1.5f), 0, 0, 0, "", Value::Double(1.5)},
        {"default of real", SQL_REAL, SQL_C_DEFAULT, ImageOf(0.25f), 0, 0, 0, "",
         Value::Double(0.25)},
        {"default of decimal is text", SQL_DECIMAL, SQL_C_DEFAULT, Z("12.5"), kNts, 0, 0, "",
         Value::Double(12.5)},
        {"numeric struct", SQL_NUMERIC, SQL_C_NUMERIC, ImageOf(Numeric(1, {0x39, 0x30})), 0, 2, 0,
         "", Value::Double(123.45)},
        {"ushort exactly", SQL_DOUBLE, SQL_C_USHORT, ImageOf<std::uint16_t>(65535), 0, 0, 0, "",
         Value::Double(65535)},
        {"bigint a double would round", SQL_DOUBLE, SQL_C_SBIGINT, ImageOf(two53 + 1), 0, 0, -1,
         "22003", Value::Null()},
        {"ubigint a double would round", SQL_DOUBLE, SQL_C_UBIGINT,
         ImageOf<std::uint64_t>(UINT64_MAX), 0, 0, -1, "22003", Value::Null()},
        {"infinity", SQL_DOUBLE, SQL_C_DOUBLE, ImageOf(std::numeric_limits<double>::infinity()), 0,
         0, -1, "22003", Value::Null()},
        {"text no double", SQL_DOUBLE, SQL_C_CHAR, Z("abc"), kNts, 0, -1, "22018", Value::Null()},
        {"date is no double", SQL_DOUBLE, SQL_C_DATE, ImageOf(SQL_DATE_STRUCT{1, 1, 1}), 0, 0, -1,
         "07006", Value::Null()},
        // Dates
        {"date struct", SQL_TYPE_DATE, SQL_C_TYPE_DATE, ImageOf(SQL_DATE_STRUCT{1999, 1, 5}), 0, 0,
         0, "", Value::Date(1999, 1, 5)},
        {"date escape", SQL_TYPE_DATE, SQL_C_CHAR, Z("{d '1999-01-05'}"), kNts, 0, 0, "",
         Value::Date(1999, 1, 5)},
        {"date after blanks", SQL_DATE, SQL_C_CHAR, Z("   1999-01-05"), kNts, 0, 0, "",
         Value::Date(1999, 1, 5)},
        {"date as wide text", SQL_TYPE_DATE, SQL_C_WCHAR, WideBytes(u"2024-02-29"), 20, 0, 0, "",
         Value::Date(2024, 2, 29)},
        {"no February 30", SQL_TYPE_DATE, SQL_C_CHAR, Z("1999-02-30"), kNts, 0, -1, "22008",
         Value::Null()},
        {"no 2023-02-29", SQL_TYPE_DATE, SQL_C_TYPE_DATE, ImageOf(SQL_DATE_STRUCT{2023, 2, 29}), 0,
         0, -1, "22008", Value::Null()},
        {"no month 13", SQL_TYPE_DATE, SQL_C_DEFAULT, ImageOf(SQL_DATE_STRUCT{1999, 13, 1}), 0, 0,
         -1, "22008", Value::Null()},
        {"text no date", SQL_TYPE_DATE, SQL_C_CHAR, Z("junk"), kNts, 0, -1, "22018", Value::Null()},
        {"date text with a time", SQL_TYPE_DATE, SQL_C_CHAR, Z("1999-01-05 10:00:00"), kNts, 0, -1,
         "22008", Value::Null()},
        {"midnight timestamp to date", SQL_TYPE_DATE, SQL_C_TYPE_TIMESTAMP, ImageOf(midnight), 0, 0,
         0, "", Value::Date(1999, 1, 5)},
        {"timestamp time would be lost", SQL_TYPE_DATE, SQL_C_TIMESTAMP, ImageOf(stamp), 0, 0, -1,
         "22008", Value::Null()},
        {"time is no date", SQL_TYPE_DATE, SQL_C_TYPE_TIME, ImageOf(SQL_TIME_STRUCT{1, 2, 3}), 0, 0,
         -1, "07006", Value::Null()},
        {"number is no date", SQL_TYPE_DATE, SQL_C_SLONG, ImageOf<std::int32_t>(1), 0, 0, -1,
         "07006", Value::Null()},
        // Times
        {"time struct", SQL_TYPE_TIME, SQL_C_TYPE_TIME, ImageOf(SQL_TIME_STRUCT{23, 59, 59}), 0, 0,
         0, "", Value::Time(23, 59, 59)},
        {"time text", SQL_TIME, SQL_C_CHAR, Z("{t '10:20:30'}"), kNts, 0, 0, "",
         Value::Time(10, 20, 30)},
        {"no hour 24", SQL_TYPE_TIME, SQL_C_TIME, ImageOf(SQL_TIME_STRUCT{24, 0, 0}), 0, 0, -1,
         "22008", Value::Null()},
        {"timestamp fraction would be lost", SQL_TYPE_TIME, SQL_C_TYPE_TIMESTAMP, ImageOf(stamp), 0,
         0, -1, "22008", Value::Null()},
        // Timestamps
        {"timestamp struct", SQL_TYPE_TIMESTAMP, SQL_C_TYPE_TIMESTAMP, ImageOf(stamp), 0, 0, 0, "",
         Value::Timestamp({2024, 2, 29, 10, 20, 30, 500000000})},
        {"timestamp escape", SQL_TIMESTAMP, SQL_C_CHAR, Z("{ts '1999-01-05 10:20:30.25'}"), kNts, 0,
         0, "", Value::Timestamp({1999, 1, 5, 10, 20, 30, 250000000})},
        {"date to timestamp", SQL_TYPE_TIMESTAMP, SQL_C_TYPE_DATE,
         ImageOf(SQL_DATE_STRUCT{1999, 1, 5}), 0, 0, 0, "",
         Value::Timestamp({1999, 1, 5, 0, 0, 0, 0})},
        {"time to timestamp", SQL_TYPE_TIMESTAMP, SQL_C_TYPE_TIME,
         ImageOf(SQL_TIME_STRUCT{10, 20, 30}), 0, 0, 0, "",
         Value::Timestamp({0, 0, 0, 10, 20, 30, 0})},
        {"no second fraction of a billion", SQL_TYPE_TIMESTAMP, SQL_C_TYPE_TIMESTAMP,
         ImageOf(SQL_TIMESTAMP_STRUCT{1999, 1, 5, 0, 0, 0, 1000000000}), 0, 0, -1, "22008",
         Value::Null()},
        // Intervals
        {"number of seconds", SQL_INTERVAL_SECOND, SQL_C_SLONG, ImageOf<std::int32_t>(30), 0, 0, 0,
         "", Interval(1, 1, 0, 0, 0, 0, 0, 30, 0)},
        {"number of years", SQL_INTERVAL_YEAR, SQL_C_DOUBLE, ImageOf(-3.0), 0, 0, 0, "",
         Interval(6, 6, -3, 0, 0, 0, 0, 0, 0)},
        {"number for a day to second", SQL_INTERVAL_DAY_TO_SECOND, SQL_C_SLONG,
         ImageOf<std::int32_t>(30), 0, 0, -1, "07006", Value::Null()},
        {"negative day to hour", SQL_INTERVAL_DAY_TO_HOUR, SQL_C_INTERVAL_DAY_TO_HOUR,
         ImageOf(DayToHour(SQL_TRUE, 2, 3)), 0, 0, 0, "", Interval(4, 3, 0, 0, -2, -3, 0, 0, 0)},
        {"interval text", SQL_INTERVAL_DAY_TO_HOUR, SQL_C_CHAR, Z("2 03"), kNts, 0, 0, "",
         Interval(4, 3, 0, 0, 2, 3, 0, 0, 0)},
        {"no interval type", SQL_INTERVAL_DAY, SQL_C_DEFAULT, ImageOf(OfType(99, 1)), 0, 0, -1,
         "07006", Value::Null()},
        {"interval field overflow", SQL_INTERVAL_DAY, SQL_C_INTERVAL_DAY,
         ImageOf(OfType(SQL_IS_DAY, 3000000000u)), 0, 0, -1, "22015", Value::Null()},
        {"date is no interval", SQL_INTERVAL_DAY, SQL_C_DATE, ImageOf(SQL_DATE_STRUCT{1, 1, 1}), 0,
         0, -1, "07006", Value::Null()},
        // Types without a conversion
        {"guid", SQL_GUID, SQL_C_CHAR, Z("x"), kNts, 0, -1, "07006", Value::Null()},
    };
}

// The parts of two values that their type uses are the same.
void ExpectSameValue(const DBCVALUE& got, const DBCVALUE& want) {
    // Fatal on purpose: with different types the code below would read a member of the union that
    // was never set. It returns from this function only, so the loop in the test goes on to the
    // next row.
    ASSERT_EQ(got.type, want.type);
    switch (want.type) {
        case DBC_VALUE_CHAR:
            // Built from pointer and length, not up to a NUL, so the three characters of "a\0b"
            // are compared in full and the engine's text needs no terminator.
            EXPECT_EQ(
                std::string(got.data.string.data, static_cast<std::size_t>(got.data.string.length)),
                std::string(want.data.string.data,
                            static_cast<std::size_t>(want.data.string.length)));
            break;
        case DBC_VALUE_BINARY:
            // The length bounds the range here as well; a zero byte inside, as in {1, 0, 2}, is
            // ordinary data.
            EXPECT_EQ(
                Bytes(got.data.binary.data, got.data.binary.data + got.data.binary.length),
                Bytes(want.data.binary.data, want.data.binary.data + want.data.binary.length));
            break;
        case DBC_VALUE_INTEGER:
            EXPECT_EQ(got.data.i, want.data.i);
            break;
        case DBC_VALUE_DOUBLE:
            // Exact equality with no tolerance: a double such as 0.1 has to come through
            // unchanged, and 12345 with scale 2 has to give the very double that 123.45 is in the
            // source.
            EXPECT_EQ(got.data.f, want.data.f);
            break;
        case DBC_VALUE_DECIMAL:
            // Both parts have to match, so an equal number in another form fails: 12345 with scale
            // 2 is not accepted for 123450 with scale 3.
            EXPECT_EQ(got.data.decimal.unscaled, want.data.decimal.unscaled);
            EXPECT_EQ(got.data.decimal.scale, want.data.decimal.scale);
            break;
        case DBC_VALUE_DATE:
            // Comparing the images covers all fields in one check, as for the time, timestamp and
            // interval below. It compares whatever bytes the structure has, padding included.
            EXPECT_EQ(ImageOf(got.data.d), ImageOf(want.data.d));
            break;
        case DBC_VALUE_TIME:
            EXPECT_EQ(ImageOf(got.data.t), ImageOf(want.data.t));
            break;
        case DBC_VALUE_TIMESTAMP:
            EXPECT_EQ(ImageOf(got.data.ts), ImageOf(want.data.ts));
            break;
        case DBC_VALUE_INTERVAL:
            EXPECT_EQ(ImageOf(got.data.interval), ImageOf(want.data.interval));
            break;
        // A null has no data to compare; that the types agree is the whole check.
        default:
            break;
    }
}

// Runs the rows one after another on one queue. The checks on code, states and value do not stop
// the loop, so a single run reports all failing rows.
TEST_F(ConvertTest, ParameterDataOfEveryCType) {
    // A copy, since get() changes the Value it is called on. The copy has its own storage, which
    // get() then points the record at.
    for (ParamCase c : ParamCases()) {
        SCOPED_TRACE(c.name);
        // The application's bytes, aligned no better than a byte.
        Bytes data(c.data.size() + 1);
        // Leaves the first byte unused, so the data starts one past the aligned start of the
        // vector, at an odd address. A conversion that read a double or a structure there
        // directly, instead of copying its bytes, would make a misaligned access.
        std::copy(c.data.begin(), c.data.end(), data.begin() + 1);
        ParameterSource source;
        source.c_type = c.c_type;
        source.data = data.data() + 1;
        source.length = c.length;
        // The scale travels beside the data and not inside it: the numeric structures of these
        // rows say 7, and the results follow this field.
        source.scale = c.scale;
        DBCVALUE value;
        // No row expects -1, so a conversion that forgets to set the type is caught. This counts
        // after errors too, where the value has to have become a null.
        value.type = -1;
        // Character and binary values can point into this string, as AttachParameterBytes shows,
        // so it has to live until the comparison below is done.
        std::string bytes;
        // A warning still delivers a value: 2.7 for an INTEGER gives 1 and 01S07, and the 2 is
        // checked below like the result of a success.
        EXPECT_EQ(ConvertParameterValue(queue_, c.sql_type, source, value, bytes), c.code);
        // Also empties the queue, so the next row starts without the records of this one. A
        // second, unexpected record would make the joined text differ.
        EXPECT_EQ(States(queue_), c.states);
        // Reached after errors as well, where the expected value is a null.
        ExpectSameValue(value, *c.expected.get());
    }
}

}  // namespace
