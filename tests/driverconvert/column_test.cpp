// Column values into every C type: one row per value type and C type, with
// the bytes written, the length or indicator and the SQLSTATEs.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "brisant/driver/convert/column/columnconvert.h"
#include "tests/driverconvert/convert_fixture.h"
#include "tests/support/odbc_intervals.h"

namespace {

using ks::driver::convert::ColumnShape;
using ks::driver::convert::ColumnTarget;
using ks::driver::convert::ConvertColumnValue;
using ks::driver::convert::DefaultCType;
using namespace ks::test::driverconvert;

// A sentinel that no row can produce as a real result: lengths are zero or more and SQL_NULL_DATA
// is -1. A row that expects kUntouched therefore demands that the conversion left the length
// alone, which is what the rows ending in an error ask for.
constexpr SQLLEN kUntouched = -12345;
// Pattern for the output buffer before a conversion. A byte that still holds it counts as
// unwritten, so a stray write of exactly this value would go unnoticed.
constexpr unsigned char kFill = 0xCC;

// Builds the expected SQL_NUMERIC_STRUCT. The magnitude is the unscaled number, lowest byte first,
// and the sign is kept apart from it: 1 for positive, 0 for negative. {0x39, 0x30} is 0x3039, or
// 12345; with scale 2 and sign 1 that stands for 123.45.
SQL_NUMERIC_STRUCT Numeric(SQLCHAR precision, SQLSCHAR scale, SQLCHAR sign, Bytes magnitude) {
    // The zeroed start matters because the rows compare all 19 bytes of the struct: precision,
    // scale, sign and the 16 bytes of val. Bytes above a short magnitude have to be 0 on both
    // sides.
    SQL_NUMERIC_STRUCT numeric{};
    numeric.precision = precision;
    numeric.scale = scale;
    numeric.sign = sign;
    // Copies without a bounds check, so a magnitude may have at most 16 bytes, the size of val.
    // The longest one in the table has 9: 999999999999999999 brought from scale 2 to scale 4
    // becomes 99999999999999999900, which no longer fits 8 bytes.
    std::memcpy(numeric.val, magnitude.data(), magnitude.size());
    return numeric;
}

// Builds the expected year to month interval. There is no sign parameter, so only positive
// intervals can be described; YearMonth(1, 6) is one year and six months.
SQL_INTERVAL_STRUCT YearMonth(SQLUINTEGER year, SQLUINTEGER month) {
    // Zeroing leaves interval_sign at SQL_FALSE, which means positive, and gives the members not
    // set below a known value, as the row expects a length of the whole struct.
    SQL_INTERVAL_STRUCT interval{};
    // The type tells a reader which member of the intval union is valid, so it has to agree with
    // the year_month member filled in below.
    interval.interval_type = SQL_IS_YEAR_TO_MONTH;
    interval.intval.year_month.year = year;
    interval.intval.year_month.month = month;
    return interval;
}

// One conversion with its full expected outcome. The rows are written as positional initialisers,
// so the order of these fields is part of the table: swapping two fields of the same type, such as
// sql_type and scale, would still compile and silently change what the rows mean.
struct ColumnCase {
    // Shown by the test when a check fails; it is the only thing that tells one row from another
    // in the output.
    const char* name;
    // The value as held, whose type may differ from the column's: a SQL_DECIMAL column appears
    // both with Value::Double and with Value::Decimal. The latter takes the unscaled digits and
    // their scale, so Decimal(1, 18) is 0.000000000000000001 and Decimal(125, 2) is 1.25.
    Value value;
    SQLSMALLINT sql_type;  // the column's type and scale
    // The column's scale, not the value's, decides the digits of an exact numeric column.
    // Double(12.346) at scale 2 gives "12.35", and Decimal(125, 2) in a column of scale 1 becomes
    // 1.3, stored in the numeric struct as 13. A SQL_DOUBLE column is not cut to it: 0.1 with
    // scale 0 still prints 18 decimals.
    SQLSMALLINT scale;
    // The requested C type. The codes without an explicit sign behave as the signed ones:
    // SQL_C_TINYINT takes 127 and SQL_C_SHORT takes -32768. SQL_C_DEFAULT leaves the choice to
    // sql_type.
    SQLSMALLINT c_type;
    // Size in bytes, terminator included, for text and binary targets. Fixed-size targets ignore
    // it, which is why those rows pass 0 and still expect a full write. INT32_MIN has 11
    // characters and fits 12 bytes exactly. For wide text an odd size loses its last byte: 5 bytes
    // hold two units, one character and the terminator.
    SQLLEN buffer_length;
    // 0 goes with no state, 1 with a warning (01004 for cut text or bytes, 01S07 for a cut
    // fraction), and -1 with an error state.
    DBCRETURN code;
    // The expected SQLSTATE, or an empty string for none. 22003 is a number out of range or whole
    // digits that do not fit, 22018 text that does not parse, 07006 a pair of types without a
    // conversion, and HY003 a C type that is not accepted.
    const char* states;
    // For text this includes the terminator, which the length leaves out: Z("42") goes with a
    // length of 2. It is also empty for a NULL, where only the indicator changes.
    Bytes written;  // the buffer's first bytes; nothing is written on an error
    // Counts bytes, not characters, so "abc" as wide text gives 6. When data is cut it is the full
    // length: 10 for "abcdefghij" in a 4-byte buffer. For a SQL_CHAR column read as text the
    // trailing blanks are written but not counted, so "abcdef    " reports 6.
    SQLLEN length;  // the length or indicator
};

// Has a fraction, in billionths of a second, so 500000000 is half a second. As text it must end in
// ".5" without trailing zeros, and as a time it loses the fraction and gives 01S07.
const DBCTIMESTAMP kStamp{2024, 2, 29, 10, 20, 30, 500000000};
// With all time fields 0, turning it into a date loses nothing and must give no warning.
const DBCTIMESTAMP kMidnight{1999, 1, 5, 0, 0, 0, 0};
// Has a time of day but no fraction. As a date it drops 10:20:30 and warns with 01S07; as a time
// it drops the date part and must not warn.
const DBCTIMESTAMP kWhole{1999, 1, 5, 10, 20, 30, 0};

// Returns the whole table by value. The rows do not depend on each other, so new ones can go
// anywhere, provided the written bytes stay shorter than the test's 80-byte buffer.
std::vector<ColumnCase> ColumnCases() {
    constexpr SQLSMALLINT kInt = SQL_INTEGER;
    // Ample for the rows that are not about size: the longest wide text, 18 digits, takes 38 bytes
    // with its terminator. It must stay below the 80 bytes the test really allocates, so that an
    // overrun still lands inside the vector.
    constexpr SQLLEN kBuf = 64;
    // Powers of two are exact as doubles, whereas INT64_MAX is not and rounds up to this very
    // value. A range check written as "value <= INT64_MAX" in doubles would let 2^63 through, so
    // the table refuses it for SQL_C_SBIGINT, accepts -2^63 there, and accepts 2^63 for
    // SQL_C_UBIGINT.
    const double two63 = std::ldexp(1.0, 63);
    // The same edge for SQL_C_UBIGINT: the first double above the range, since UINT64_MAX also
    // rounds up to 2^64.
    const double two64 = std::ldexp(1.0, 64);
    // Losing digits is judged by which digits go. Text "12.35" in 4 bytes becomes "12." with
    // 01004, but 12345 in 5 bytes is refused, since a number without its last whole digits would
    // be wrong. Blanks may be lost silently: "ab      " in 4 bytes gives no state. Integer targets
    // cut toward zero, so -2.5 becomes -2 with 01S07, while text of a decimal column is rounded
    // and drops the sign of a zero result. The literal "\xE4" "b\x80" is split because b is a hex
    // digit and would join the escape.
    return {
        // SQL_C_CHAR
        {"int to char", Value::Integer(42), kInt, 0, SQL_C_CHAR, kBuf, 0, "", Z("42"), 2},
        {"int min to char", Value::Integer(INT32_MIN), kInt, 0, SQL_C_CHAR, 12, 0, "",
         Z("-2147483648"), 11},
        {"int whole digits do not fit",
         Value::Integer(12345),
         kInt,
         0,
         SQL_C_CHAR,
         5,
         -1,
         "22003",
         {},
         kUntouched},
        {"double 1 to char", Value::Double(1.0), SQL_DOUBLE, 0, SQL_C_CHAR, kBuf, 0, "", Z("1"), 1},
        {"double 0.1 to char", Value::Double(0.1), SQL_DOUBLE, 0, SQL_C_CHAR, kBuf, 0, "",
         Z("0.100000000000000006"), 20},
        // Exact decimals: every digit, at the edges of 18 digits
        {"18 digits to char", Value::Decimal(999999999999999999, 0), SQL_DECIMAL, 0, SQL_C_CHAR,
         kBuf, 0, "", Z("999999999999999999"), 18},
        {"-18 digits to char", Value::Decimal(-999999999999999999, 0), SQL_DECIMAL, 0, SQL_C_CHAR,
         kBuf, 0, "", Z("-999999999999999999"), 19},
        {"16.2 digits to char", Value::Decimal(-999999999999999999, 2), SQL_DECIMAL, 2,
         SQL_C_CHAR, kBuf, 0, "", Z("-9999999999999999.99"), 20},
        {"18 fraction digits to char", Value::Decimal(1, 18), SQL_DECIMAL, 18, SQL_C_CHAR, kBuf, 0,
         "", Z("0.000000000000000001"), 20},
        {"18 digits to wide char", Value::Decimal(123456789012345678, 0), SQL_DECIMAL, 0,
         SQL_C_WCHAR, kBuf, 0, "", WZ(u"123456789012345678"), 36},
        {"18 digits do not fit 17 characters", Value::Decimal(999999999999999999, 0), SQL_DECIMAL,
         0, SQL_C_CHAR, 18, -1, "22003", {}, kUntouched},
        {"decimal rounded to scale", Value::Double(12.346), SQL_DECIMAL, 2, SQL_C_CHAR, kBuf, 0, "",
         Z("12.35"), 5},
        {"decimal fraction cut", Value::Double(12.346), SQL_DECIMAL, 2, SQL_C_CHAR, 4, 1, "01004",
         Z("12."), 5},
        // Exact numeric columns held as doubles: the digits to the scale
        {"decimal small negative", Value::Double(-0.05), SQL_DECIMAL, 2, SQL_C_CHAR, kBuf, 0, "",
         Z("-0.05"), 5},
        {"decimal rounds to zero unsigned", Value::Double(-0.004), SQL_DECIMAL, 2, SQL_C_CHAR, kBuf,
         0, "", Z("0.00"), 4},
        {"decimal negative zero", Value::Double(-0.0), SQL_DECIMAL, 2, SQL_C_CHAR, kBuf, 0, "",
         Z("0.00"), 4},
        {"decimal half up at scale 0", Value::Double(1234567.5), SQL_DECIMAL, 0, SQL_C_CHAR, kBuf,
         0, "", Z("1234568"), 7},
        {"decimal negative half at scale 0", Value::Double(-2.5), SQL_DECIMAL, 0, SQL_C_CHAR, kBuf,
         0, "", Z("-2"), 2},
        {"decimal leading zeros of the fraction", Value::Double(0.000001), SQL_DECIMAL, 6,
         SQL_C_CHAR, kBuf, 0, "", Z("0.000001"), 8},
        {"decimal 16 digits", Value::Double(-45035996273704.95), SQL_DECIMAL, 2, SQL_C_CHAR, kBuf,
         0, "", Z("-45035996273704.95"), 18},
        {"decimal 15 fraction digits", Value::Double(0.123456789012345), SQL_DECIMAL, 15,
         SQL_C_CHAR, kBuf, 0, "", Z("0.123456789012345"), 17},
        {"decimal beyond 2^52 scaled", Value::Double(1e17), SQL_DECIMAL, 2, SQL_C_CHAR, kBuf, 0, "",
         Z("100000000000000000.00"), 21},
        {"decimal 16 fraction digits", Value::Double(0.1), SQL_DECIMAL, 16, SQL_C_CHAR, kBuf, 0, "",
         Z("0.1000000000000000"), 18},
        {"decimal to wide char", Value::Double(4567.45), SQL_DECIMAL, 2, SQL_C_WCHAR, kBuf, 0, "",
         WZ(u"4567.45"), 14},
        {"double with exponent does not fit",
         Value::Double(1e300),
         SQL_DOUBLE,
         0,
         SQL_C_CHAR,
         8,
         -1,
         "22003",
         {},
         kUntouched},
        {"char with trailing blanks", Value::Char("abcdef    "), SQL_CHAR, 0, SQL_C_CHAR, 20, 0, "",
         Z("abcdef    "), 6},
        {"char cut", Value::Char("abcdefghij"), SQL_CHAR, 0, SQL_C_CHAR, 4, 1, "01004", Z("abc"),
         10},
        {"char only blanks cut", Value::Char("ab      "), SQL_CHAR, 0, SQL_C_CHAR, 4, 0, "",
         Z("ab "), 2},
        {"binary to hex", Value::Binary({0x0A, 0xFF, 0x00}), SQL_BINARY, 0, SQL_C_CHAR, kBuf, 0, "",
         Z("0AFF00"), 6},
        {"date to char", Value::Date(1999, 1, 5), SQL_TYPE_DATE, 0, SQL_C_CHAR, kBuf, 0, "",
         Z("1999-01-05"), 10},
        {"time to char", Value::Time(10, 20, 30), SQL_TYPE_TIME, 0, SQL_C_CHAR, kBuf, 0, "",
         Z("10:20:30"), 8},
        {"timestamp keeps its fraction", Value::Timestamp(kStamp), SQL_TYPE_TIMESTAMP, 0,
         SQL_C_CHAR, kBuf, 0, "", Z("2024-02-29 10:20:30.5"), 21},
        {"boolean to char", Value::Boolean(DBC_BOOL_TRUE), SQL_BIT, 0, SQL_C_CHAR, kBuf, 0, "",
         Z("TRUE"), 4},
        // SQL_C_WCHAR
        {"char to wide",
         Value::Char("\xE4"
                     "b\x80"),
         SQL_VARCHAR, 0, SQL_C_WCHAR, kBuf, 0, "", WZ(u"\u00E4b\u20AC"), 6},
        {"wide cut", Value::Char("abc"), SQL_VARCHAR, 0, SQL_C_WCHAR, 4, 1, "01004", WZ(u"a"), 6},
        {"wide odd buffer", Value::Char("abc"), SQL_VARCHAR, 0, SQL_C_WCHAR, 5, 1, "01004",
         WZ(u"a"), 6},
        {"int to wide", Value::Integer(-7), kInt, 0, SQL_C_WCHAR, kBuf, 0, "", WZ(u"-7"), 4},
        {"int does not fit wide",
         Value::Integer(-7),
         kInt,
         0,
         SQL_C_WCHAR,
         4,
         -1,
         "22003",
         {},
         kUntouched},
        // Integers
        {"300 is no tinyint",
         Value::Integer(300),
         kInt,
         0,
         SQL_C_STINYINT,
         0,
         -1,
         "22003",
         {},
         kUntouched},
        {"127 tinyint", Value::Integer(127), kInt, 0, SQL_C_TINYINT, 0, 0, "",
         ImageOf<signed char>(127), 1},
        {"-128 tinyint", Value::Integer(-128), kInt, 0, SQL_C_STINYINT, 0, 0, "",
         ImageOf<signed char>(-128), 1},
        {"255 utinyint", Value::Integer(255), kInt, 0, SQL_C_UTINYINT, 0, 0, "",
         ImageOf<unsigned char>(255), 1},
        {"256 is no utinyint",
         Value::Integer(256),
         kInt,
         0,
         SQL_C_UTINYINT,
         0,
         -1,
         "22003",
         {},
         kUntouched},
        {"-1 is no utinyint",
         Value::Integer(-1),
         kInt,
         0,
         SQL_C_UTINYINT,
         0,
         -1,
         "22003",
         {},
         kUntouched},
        {"32767 short", Value::Integer(32767), kInt, 0, SQL_C_SSHORT, 0, 0, "",
         ImageOf<std::int16_t>(32767), 2},
        {"-32768 short", Value::Integer(-32768), kInt, 0, SQL_C_SHORT, 0, 0, "",
         ImageOf<std::int16_t>(-32768), 2},
        {"32768 is no short",
         Value::Integer(32768),
         kInt,
         0,
         SQL_C_SSHORT,
         0,
         -1,
         "22003",
         {},
         kUntouched},
        {"65535 ushort", Value::Integer(65535), kInt, 0, SQL_C_USHORT, 0, 0, "",
         ImageOf<std::uint16_t>(65535), 2},
        {"int min slong", Value::Integer(INT32_MIN), kInt, 0, SQL_C_SLONG, 0, 0, "",
         ImageOf<std::int32_t>(INT32_MIN), 4},
        {"negative is no ulong",
         Value::Integer(-1),
         kInt,
         0,
         SQL_C_ULONG,
         0,
         -1,
         "22003",
         {},
         kUntouched},
        {"int min sbigint", Value::Integer(INT32_MIN), kInt, 0, SQL_C_SBIGINT, 0, 0, "",
         ImageOf<std::int64_t>(INT32_MIN), 8},
        {"2.5 cut to 2", Value::Double(2.5), SQL_DOUBLE, 0, SQL_C_SLONG, 0, 1, "01S07",
         ImageOf<std::int32_t>(2), 4},
        {"-2.5 cut to -2", Value::Double(-2.5), SQL_DOUBLE, 0, SQL_C_LONG, 0, 1, "01S07",
         ImageOf<std::int32_t>(-2), 4},
        {"2^31 is no slong",
         Value::Double(2147483648.0),
         SQL_DOUBLE,
         0,
         SQL_C_SLONG,
         0,
         -1,
         "22003",
         {},
         kUntouched},
        {"2^31 ulong", Value::Double(2147483648.0), SQL_DOUBLE, 0, SQL_C_ULONG, 0, 0, "",
         ImageOf<std::uint32_t>(2147483648u), 4},
        {"2^32 is no ulong",
         Value::Double(4294967296.0),
         SQL_DOUBLE,
         0,
         SQL_C_ULONG,
         0,
         -1,
         "22003",
         {},
         kUntouched},
        {"2^63 is no sbigint",
         Value::Double(two63),
         SQL_DOUBLE,
         0,
         SQL_C_SBIGINT,
         0,
         -1,
         "22003",
         {},
         kUntouched},
        {"18 digits sbigint", Value::Decimal(999999999999999999, 0), SQL_DECIMAL, 0, SQL_C_SBIGINT,
         0, 0, "", ImageOf<std::int64_t>(999999999999999999), 8},
        {"-18 digits sbigint", Value::Decimal(-999999999999999999, 0), SQL_DECIMAL, 0,
         SQL_C_SBIGINT, 0, 0, "", ImageOf<std::int64_t>(-999999999999999999), 8},
        {"lowest sbigint", Value::Decimal(INT64_MIN, 0), SQL_DECIMAL, 0, SQL_C_SBIGINT, 0, 0, "",
         ImageOf<std::int64_t>(INT64_MIN), 8},
        {"18 digits ubigint", Value::Decimal(999999999999999999, 0), SQL_DECIMAL, 0, SQL_C_UBIGINT,
         0, 0, "", ImageOf<std::uint64_t>(999999999999999999), 8},
        {"negative decimal is no ubigint", Value::Decimal(-1, 0), SQL_DECIMAL, 0, SQL_C_UBIGINT, 0,
         -1, "22003", {}, kUntouched},
        {"decimal fraction cut from sbigint", Value::Decimal(-999999999999999999, 2), SQL_DECIMAL,
         2, SQL_C_SBIGINT, 0, 1, "01S07", ImageOf<std::int64_t>(-9999999999999999), 8},
        {"18 digits are no slong", Value::Decimal(999999999999999999, 0), SQL_DECIMAL, 0,
         SQL_C_SLONG, 0, -1, "22003", {}, kUntouched},
        {"18 digits to double, rounded", Value::Decimal(999999999999999999, 0), SQL_DECIMAL, 0,
         SQL_C_DOUBLE, 0, 0, "", ImageOf(1e18), 8},
        {"-2^63 sbigint", Value::Double(-two63), SQL_DOUBLE, 0, SQL_C_SBIGINT, 0, 0, "",
         ImageOf<std::int64_t>(INT64_MIN), 8},
        {"2^63 ubigint", Value::Double(two63), SQL_DOUBLE, 0, SQL_C_UBIGINT, 0, 0, "",
         ImageOf<std::uint64_t>(std::uint64_t{1} << 63), 8},
        {"2^64 is no ubigint",
         Value::Double(two64),
         SQL_DOUBLE,
         0,
         SQL_C_UBIGINT,
         0,
         -1,
         "22003",
         {},
         kUntouched},
        {"nan is no integer",
         Value::Double(std::nan("")),
         SQL_DOUBLE,
         0,
         SQL_C_SLONG,
         0,
         -1,
         "22003",
         {},
         kUntouched},
        {"text to slong", Value::Char(" 12 "), SQL_CHAR, 0, SQL_C_SLONG, 0, 0, "",
         ImageOf<std::int32_t>(12), 4},
        {"text fraction cut", Value::Char("1.5"), SQL_CHAR, 0, SQL_C_SLONG, 0, 1, "01S07",
         ImageOf<std::int32_t>(1), 4},
        {"text no number",
         Value::Char("abc"),
         SQL_CHAR,
         0,
         SQL_C_SLONG,
         0,
         -1,
         "22018",
         {},
         kUntouched},
        {"date is no integer",
         Value::Date(1999, 1, 5),
         SQL_TYPE_DATE,
         0,
         SQL_C_LONG,
         0,
         -1,
         "07006",
         {},
         kUntouched},
        {"boolean is no integer",
         Value::Boolean(DBC_BOOL_TRUE),
         SQL_BIT,
         0,
         SQL_C_SLONG,
         0,
         -1,
         "07006",
         {},
         kUntouched},
        // SQL_C_BIT
        {"bit 1", Value::Integer(1), SQL_BIT, 0, SQL_C_BIT, 0, 0, "", ImageOf<unsigned char>(1), 1},
        {"bit 0.5", Value::Double(0.5), SQL_DOUBLE, 0, SQL_C_BIT, 0, 1, "01S07",
         ImageOf<unsigned char>(0), 1},
        {"bit 2", Value::Integer(2), SQL_BIT, 0, SQL_C_BIT, 0, -1, "22003", {}, kUntouched},
        {"bit -1", Value::Integer(-1), SQL_BIT, 0, SQL_C_BIT, 0, -1, "22003", {}, kUntouched},
        // Floating
        {"double to float", Value::Double(1.5), SQL_DOUBLE, 0, SQL_C_FLOAT, 0, 0, "",
         ImageOf<float>(1.5f), 4},
        {"int to float", Value::Integer(7), kInt, 0, SQL_C_FLOAT, 0, 0, "", ImageOf<float>(7.0f),
         4},
        {"too large for float",
         Value::Double(1e300),
         SQL_DOUBLE,
         0,
         SQL_C_FLOAT,
         0,
         -1,
         "22003",
         {},
         kUntouched},
        {"text to double", Value::Char("2.5"), SQL_CHAR, 0, SQL_C_DOUBLE, 0, 0, "",
         ImageOf<double>(2.5), 8},
        {"max double", Value::Double(DBL_MAX), SQL_DOUBLE, 0, SQL_C_DOUBLE, 0, 0, "",
         ImageOf<double>(DBL_MAX), 8},
        {"binary is no double",
         Value::Binary({1}),
         SQL_BINARY,
         0,
         SQL_C_DOUBLE,
         0,
         -1,
         "07006",
         {},
         kUntouched},
        // SQL_C_NUMERIC (the column's precision and scale; the fixture gives
        // precision 0, scale from the row)
        {"int to numeric", Value::Integer(12345), kInt, 0, SQL_C_NUMERIC, 0, 0, "",
         ImageOf(Numeric(0, 0, 1, {0x39, 0x30})), 19},
        {"negative int to numeric", Value::Integer(-1), kInt, 0, SQL_C_NUMERIC, 0, 0, "",
         ImageOf(Numeric(0, 0, 0, {1})), 19},
        {"18 digits to numeric", Value::Decimal(999999999999999999, 0), SQL_DECIMAL, 0,
         SQL_C_NUMERIC, 0, 0, "",
         ImageOf(Numeric(0, 0, 1, {0xFF, 0xFF, 0x63, 0xA7, 0xB3, 0xB6, 0xE0, 0x0D})), 19},
        {"18 fraction digits to numeric", Value::Decimal(-999999999999999999, 18), SQL_DECIMAL, 18,
         SQL_C_NUMERIC, 0, 0, "",
         ImageOf(Numeric(0, 18, 0, {0xFF, 0xFF, 0x63, 0xA7, 0xB3, 0xB6, 0xE0, 0x0D})), 19},
        {"decimal rounded to numeric scale 1", Value::Decimal(125, 2), SQL_DECIMAL, 1,
         SQL_C_NUMERIC, 0, 0, "", ImageOf(Numeric(0, 1, 1, {13})), 19},
        {"decimal to numeric scale 4", Value::Decimal(-999999999999999999, 2), SQL_DECIMAL, 4,
         SQL_C_NUMERIC, 0, 0, "",
         ImageOf(Numeric(0, 4, 0, {0x9C, 0xFF, 0x0F, 0x63, 0x2D, 0x5E, 0xC7, 0x6B, 0x05})), 19},
        {"double to numeric scale 2", Value::Double(123.45), SQL_NUMERIC, 2, SQL_C_NUMERIC, 0, 0,
         "", ImageOf(Numeric(0, 2, 1, {0x39, 0x30})), 19},
        {"too large for numeric",
         Value::Double(1e40),
         SQL_DOUBLE,
         0,
         SQL_C_NUMERIC,
         0,
         -1,
         "22003",
         {},
         kUntouched},
        // SQL_C_BINARY
        {"char to binary", Value::Char("AB "), SQL_CHAR, 0, SQL_C_BINARY, kBuf, 0, "",
         TextBytes("AB "), 3},
        {"binary cut", Value::Binary({1, 2, 3}), SQL_BINARY, 0, SQL_C_BINARY, 2, 1, "01004",
         Bytes{1, 2}, 3},
        {"date to binary", Value::Date(1999, 1, 5), SQL_TYPE_DATE, 0, SQL_C_BINARY, kBuf, 0, "",
         ImageOf(SQL_DATE_STRUCT{1999, 1, 5}), 6},
        {"timestamp to binary", Value::Timestamp(kStamp), SQL_TYPE_TIMESTAMP, 0, SQL_C_BINARY, kBuf,
         0, "", ImageOf(SQL_TIMESTAMP_STRUCT{2024, 2, 29, 10, 20, 30, 500000000}), 16},
        {"int is no binary",
         Value::Integer(1),
         kInt,
         0,
         SQL_C_BINARY,
         kBuf,
         -1,
         "07006",
         {},
         kUntouched},
        // Dates, times and timestamps
        {"date", Value::Date(1999, 1, 5), SQL_TYPE_DATE, 0, SQL_C_TYPE_DATE, 0, 0, "",
         ImageOf(SQL_DATE_STRUCT{1999, 1, 5}), 6},
        {"old date code", Value::Date(-1, 12, 31), SQL_DATE, 0, SQL_C_DATE, 0, 0, "",
         ImageOf(SQL_DATE_STRUCT{-1, 12, 31}), 6},
        {"timestamp midnight to date", Value::Timestamp(kMidnight), SQL_TYPE_TIMESTAMP, 0,
         SQL_C_TYPE_DATE, 0, 0, "", ImageOf(SQL_DATE_STRUCT{1999, 1, 5}), 6},
        {"timestamp time cut from date", Value::Timestamp(kWhole), SQL_TYPE_TIMESTAMP, 0,
         SQL_C_TYPE_DATE, 0, 1, "01S07", ImageOf(SQL_DATE_STRUCT{1999, 1, 5}), 6},
        {"text to date", Value::Char("1999-01-05"), SQL_CHAR, 0, SQL_C_TYPE_DATE, 0, 0, "",
         ImageOf(SQL_DATE_STRUCT{1999, 1, 5}), 6},
        {"text no date",
         Value::Char("junk"),
         SQL_CHAR,
         0,
         SQL_C_TYPE_DATE,
         0,
         -1,
         "22018",
         {},
         kUntouched},
        {"time is no date",
         Value::Time(1, 2, 3),
         SQL_TYPE_TIME,
         0,
         SQL_C_TYPE_DATE,
         0,
         -1,
         "07006",
         {},
         kUntouched},
        {"time", Value::Time(23, 59, 59), SQL_TYPE_TIME, 0, SQL_C_TYPE_TIME, 0, 0, "",
         ImageOf(SQL_TIME_STRUCT{23, 59, 59}), 6},
        {"timestamp to time", Value::Timestamp(kWhole), SQL_TYPE_TIMESTAMP, 0, SQL_C_TIME, 0, 0, "",
         ImageOf(SQL_TIME_STRUCT{10, 20, 30}), 6},
        {"fraction cut from time", Value::Timestamp(kStamp), SQL_TYPE_TIMESTAMP, 0, SQL_C_TYPE_TIME,
         0, 1, "01S07", ImageOf(SQL_TIME_STRUCT{10, 20, 30}), 6},
        {"text to time", Value::Char("10:20:30"), SQL_CHAR, 0, SQL_C_TYPE_TIME, 0, 0, "",
         ImageOf(SQL_TIME_STRUCT{10, 20, 30}), 6},
        {"date is no time",
         Value::Date(1999, 1, 5),
         SQL_TYPE_DATE,
         0,
         SQL_C_TYPE_TIME,
         0,
         -1,
         "07006",
         {},
         kUntouched},
        {"time to timestamp", Value::Time(10, 20, 30), SQL_TYPE_TIME, 0, SQL_C_TYPE_TIMESTAMP, 0, 0,
         "", ImageOf(SQL_TIMESTAMP_STRUCT{0, 0, 0, 10, 20, 30, 0}), 16},
        {"date to timestamp", Value::Date(1999, 1, 5), SQL_TYPE_DATE, 0, SQL_C_TIMESTAMP, 0, 0, "",
         ImageOf(SQL_TIMESTAMP_STRUCT{1999, 1, 5, 0, 0, 0, 0}), 16},
        {"timestamp", Value::Timestamp(kStamp), SQL_TYPE_TIMESTAMP, 0, SQL_C_TYPE_TIMESTAMP, 0, 0,
         "", ImageOf(SQL_TIMESTAMP_STRUCT{2024, 2, 29, 10, 20, 30, 500000000}), 16},
        {"text to timestamp", Value::Char("1999-01-05 10:20:30.25"), SQL_CHAR, 0,
         SQL_C_TYPE_TIMESTAMP, 0, 0, "",
         ImageOf(SQL_TIMESTAMP_STRUCT{1999, 1, 5, 10, 20, 30, 250000000}), 16},
        {"int is no timestamp",
         Value::Integer(1),
         kInt,
         0,
         SQL_C_TYPE_TIMESTAMP,
         0,
         -1,
         "07006",
         {},
         kUntouched},
        // Intervals
        {"day to second interval", Value::Interval({4, 1, 0, 0, -2, -3, 0, 0, 0}),
         SQL_INTERVAL_DAY_TO_SECOND, 0, SQL_C_INTERVAL_DAY_TO_SECOND, 0, 0, "",
         ImageOf(ks::test::DaysAndHours(SQL_IS_DAY_TO_SECOND, SQL_TRUE, 2, 3)),
         static_cast<SQLLEN>(sizeof(SQL_INTERVAL_STRUCT))},
        {"year to month interval", Value::Interval({6, 5, 1, 6, 0, 0, 0, 0, 0}),
         SQL_INTERVAL_YEAR_TO_MONTH, 0, SQL_C_INTERVAL_YEAR_TO_MONTH, 0, 0, "",
         ImageOf(YearMonth(1, 6)), static_cast<SQLLEN>(sizeof(SQL_INTERVAL_STRUCT))},
        {"text is no interval",
         Value::Char("1"),
         SQL_CHAR,
         0,
         SQL_C_INTERVAL_DAY,
         0,
         -1,
         "07006",
         {},
         kUntouched},
        // SQL_C_DEFAULT by the column's type
        {"default of integer", Value::Integer(5), kInt, 0, SQL_C_DEFAULT, 0, 0, "",
         ImageOf<std::int32_t>(5), 4},
        {"default of char", Value::Char("x"), SQL_CHAR, 0, SQL_C_DEFAULT, kBuf, 0, "", Z("x"), 1},
        {"default of bigint", Value::Double(4294967296.0), SQL_BIGINT, 0, SQL_C_DEFAULT, 0, 0, "",
         ImageOf<std::int64_t>(4294967296), 8},
        {"default of smallint", Value::Integer(-2), SQL_SMALLINT, 0, SQL_C_DEFAULT, 0, 0, "",
         ImageOf<std::int16_t>(-2), 2},
        {"no default of guid",
         Value::Char("x"),
         SQL_GUID,
         0,
         SQL_C_DEFAULT,
         kBuf,
         -1,
         "07006",
         {},
         kUntouched},
        {"unknown C type", Value::Integer(1), kInt, 0, 9999, kBuf, -1, "HY003", {}, kUntouched},
        {"ard type is the caller's",
         Value::Integer(1),
         kInt,
         0,
         SQL_ARD_TYPE,
         kBuf,
         -1,
         "HY003",
         {},
         kUntouched},
        // NULL
        {"null", Value::Null(), kInt, 0, SQL_C_SLONG, 0, 0, "", {}, SQL_NULL_DATA},
        {"null as text", Value::Null(), SQL_CHAR, 0, SQL_C_CHAR, kBuf, 0, "", {}, SQL_NULL_DATA},
    };
}

// Runs the table through ConvertColumnValue and checks the return code, the states, the length and
// the buffer of a row independently. The checks are EXPECTs, so a failing row does not hide the
// ones after it.
TEST_F(ConvertTest, ColumnValuesIntoEveryCType) {
    for (ColumnCase c : ColumnCases()) {
        SCOPED_TRACE(c.name);
        // Fresh for each row, so bytes of the previous row cannot pass as a result. It is larger
        // than the largest buffer_length in the table, and the last check reads the byte just
        // after the expected ones, so it needs at least one spare byte.
        Bytes buffer(80, kFill);
        SQLLEN length = kUntouched;
        ColumnTarget target;
        target.c_type = c.c_type;
        target.data = buffer.data();
        target.buffer_length = c.buffer_length;
        // Indicator and length share one variable here, as applications commonly bind them. A
        // value that is not NULL must leave its length in it: the 0 meant for a separate indicator
        // must not overwrite the length. For a NULL the variable ends up as SQL_NULL_DATA.
        target.indicator = &length;
        target.length = &length;
        ColumnShape column;
        // Only type and scale are set; the rest of the shape keeps its defaults, which is why the
        // numeric rows expect precision 0.
        column.sql_type = c.sql_type;
        column.scale = c.scale;
        EXPECT_EQ(ConvertColumnValue(queue_, c.value.get(), column, target), c.code);
        // The queue belongs to the fixture and serves all rows, and the loop does not empty it. A
        // row expects only its own states, so nothing from an earlier row may be left in it.
        EXPECT_EQ(States(queue_), c.states);
        // Checked on errors too, where it must still be the sentinel.
        EXPECT_EQ(length, c.length);
        // Compares only as many bytes as the row lists. With an empty list this is trivially true,
        // and the check of the following byte is the one that shows the buffer was left alone.
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<long>(c.written.size())),
                  c.written);
        // Nothing beyond what was expected.
        EXPECT_EQ(buffer[c.written.size()], kFill);
    }
}

// A NULL without an indicator is an error; the buffer stays as it was.
TEST_F(ConvertTest, NullWithoutIndicatorIsRefused) {
    // Any value other than 0 would do; 0 could not be told from a conversion that clears the
    // target before it reports the error.
    std::int32_t datum = 77;
    // Neither indicator nor length is set, so there is nowhere to report SQL_NULL_DATA.
    ColumnTarget target;
    target.c_type = SQL_C_SLONG;
    target.data = &datum;
    // A null value pointer stands for SQL NULL. Returning success here would leave the caller with
    // the old 77 and no way to notice that the column was NULL.
    EXPECT_EQ(ConvertColumnValue(queue_, nullptr, ColumnShape{}, target), DBC_ERROR);
    EXPECT_EQ(States(queue_), "22002");
    EXPECT_EQ(datum, 77);
}

// Indicator and length apart: the indicator says "not null" with 0.
TEST_F(ConvertTest, SeparateIndicatorReceivesZero) {
    char buffer[8];
    // Both start at the sentinel, so a 0 in the indicator can only come from the conversion, and a
    // mix-up of the two pointers shows in the checks below.
    SQLLEN indicator = kUntouched;
    SQLLEN length = kUntouched;
    ColumnTarget target;
    target.c_type = SQL_C_CHAR;
    target.data = buffer;
    // Eight bytes hold "abc" and its terminator, so nothing is cut and the result is a plain
    // success.
    target.buffer_length = sizeof buffer;
    target.indicator = &indicator;
    target.length = &length;
    Value value = Value::Char("abc");
    EXPECT_EQ(ConvertColumnValue(queue_, value.get(), ColumnShape{}, target), DBC_SUCCESS);
    EXPECT_EQ(indicator, 0);
    EXPECT_EQ(length, 3);
    // The buffer is not initialised, so this also relies on the conversion writing the terminator
    // itself.
    EXPECT_STREQ(buffer, "abc");
}

// Without a data buffer only the length is reported.
TEST_F(ConvertTest, LengthOnly) {
    SQLLEN length = kUntouched;
    // Neither data nor buffer_length is set; this is how a caller asks for the size before it
    // allocates.
    ColumnTarget target;
    target.c_type = SQL_C_WCHAR;
    target.length = &length;
    Value value = Value::Char("abcd");
    EXPECT_EQ(ConvertColumnValue(queue_, value.get(), ColumnShape{SQL_VARCHAR, 4, 0}, target),
              DBC_SUCCESS_WITH_INFO);
    // The text did not reach the caller, so it counts as cut and gives a warning rather than an
    // error.
    EXPECT_EQ(States(queue_), "01004");
    // Four characters of two bytes each, without the terminator; a caller must add two more bytes
    // when it allocates.
    EXPECT_EQ(length, 8);
}

// Checks the mapping on its own, without the fixture, as it needs no diagnostics queue. The table
// above covers SQL_C_DEFAULT through a whole conversion.
TEST(DefaultCTypes, ByColumnType) {
    struct Row {
        SQLSMALLINT sql_type;
        SQLSMALLINT c_type;
    };
    // Some pairs are easy to get wrong: SQL_NUMERIC defaults to text, not to the numeric struct;
    // SQL_FLOAT is a double while SQL_REAL is a float; and the older SQL_DATE and SQL_TIMESTAMP
    // codes lead to the newer SQL_C_TYPE codes. A result of 0 means there is no default, as for
    // SQL_GUID, which matches the 07006 expected for that type in the conversion table.
    for (const Row& row :
         {Row{SQL_BIT, SQL_C_BIT}, Row{SQL_VARBINARY, SQL_C_BINARY}, Row{SQL_NUMERIC, SQL_C_CHAR},
          Row{SQL_WVARCHAR, SQL_C_WCHAR}, Row{SQL_FLOAT, SQL_C_DOUBLE}, Row{SQL_REAL, SQL_C_FLOAT},
          Row{SQL_TINYINT, SQL_C_STINYINT}, Row{SQL_BIGINT, SQL_C_SBIGINT},
          Row{SQL_DATE, SQL_C_TYPE_DATE}, Row{SQL_TYPE_TIME, SQL_C_TYPE_TIME},
          Row{SQL_TIMESTAMP, SQL_C_TYPE_TIMESTAMP},
          Row{SQL_INTERVAL_MINUTE_TO_SECOND, SQL_C_INTERVAL_MINUTE_TO_SECOND}, Row{SQL_GUID, 0}}) {
        // The type code is appended to the message because there is no row name or trace here to
        // tell which pair failed.
        EXPECT_EQ(DefaultCType(row.sql_type), row.c_type) << row.sql_type;
    }
}

}  // namespace
