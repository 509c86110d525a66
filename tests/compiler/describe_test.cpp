// Result-column descriptions of compiled expressions: SQL type, length,
// precision, scale and nullable, for every kind of expression over columns
// of every type.
#include <gmock/gmock.h>

#include <ostream>

#include "tests/compiler/compiler_fixture.h"

namespace {

using ks::test::Compilation;

// One expression and the description expected for it. The cases fill the fields by position, so
// their order must not change: {"D", kDecimal, 10, 10, 2, 1} is a DECIMAL of length 10, precision
// 10 and scale 2 that may be null.
struct DescribeCase {
    const char* expression;
    int sqltype;
    // Bytes for the fixed-size types, such as 4 for INTEGER and 16 for TIMESTAMP, but the declared
    // size for character and binary columns and the number of digits for DECIMAL and NUMERIC.
    DBCLEN length;
    // Digits for numbers, and characters of the written form for dates and times: 10 for
    // 2024-01-31, 8 for 12:00:00 and 19 for both with a space between.
    DBCLEN precision;
    int scale;
    // As in ODBC: 0 is never null, 1 may be null, 2 is not known. USER and COUNT(*) are the cases
    // that expect 2.
    int nullable;
};

// GoogleTest finds this operator by the type's namespace and prints the expression when a case
// fails; without it the parameter would be shown as raw bytes.
std::ostream& operator<<(std::ostream& out, const DescribeCase& c) {
    return out << c.expression;
}

class Describe : public ::testing::TestWithParam<DescribeCase> {};

// Runs once for each case below. The checks are all EXPECTs, so a failing case reports each field
// that differs and not just the first.
TEST_P(Describe, ResultColumn) {
    const DescribeCase& c = GetParam();
    // A new fixture for each case keeps messages and compiled code of one expression out of the
    // next, and is gone before the next one is made, as the fixture requires.
    Compilation compilation;
    RESULTCOLUMN column = compilation.Describe(c.expression);
    // Checked before the fields, so that a compile error appears with its text ahead of the
    // mismatches it causes.
    EXPECT_THAT(compilation.Messages(), ::testing::IsEmpty());
    const SQL_TYPE_DESC& t = column.base.desc.type;
    EXPECT_EQ(t.sqltype, c.sqltype);
    EXPECT_EQ(t.length, c.length);
    EXPECT_EQ(t.precision, c.precision);
    EXPECT_EQ(t.scale, c.scale);
    EXPECT_EQ(t.nullable, c.nullable);
}

// The ODBC type codes, written out as numbers so that the expectations do not move with the
// constants of the code under test. Dates have two codes: a DATE column is described with 9, and a
// conversion to SQL_TYPE_DATE with 91.
constexpr int kInteger = 4, kSmallint = 5, kTinyint = -6, kBit = -7, kDouble = 8, kFloat = 6,
              kReal = 7, kDecimal = 3, kNumeric = 2, kChar = 1, kVarchar = 12, kLongVarchar = -1,
              kBinary = -2, kVarbinary = -3, kLongVarbinary = -4, kDate = 9, kTime = 10,
              kTimestamp = 11, kTypeDate = 91;

INSTANTIATE_TEST_SUITE_P(
    Expressions, Describe,
    ::testing::Values(
        // Columns as they are defined.
        DescribeCase{"I", kInteger, 4, 10, 0, 0}, DescribeCase{"S", kSmallint, 2, 5, 0, 1},
        DescribeCase{"TI", kTinyint, 1, 3, 0, 1}, DescribeCase{"BT", kBit, 1, 1, 0, 1},
        DescribeCase{"D", kDecimal, 10, 10, 2, 1}, DescribeCase{"N", kNumeric, 8, 8, 3, 1},
        DescribeCase{"R", kReal, 4, 7, 0, 1}, DescribeCase{"F", kFloat, 8, 15, 0, 1},
        DescribeCase{"DB", kDouble, 8, 15, 0, 1}, DescribeCase{"C", kChar, 10, 10, 0, 1},
        DescribeCase{"V", kVarchar, 40, 40, 0, 1},
        DescribeCase{"LV", kLongVarchar, 1000, 1000, 0, 1}, DescribeCase{"B", kBinary, 4, 4, 0, 1},
        DescribeCase{"VB", kVarbinary, 20, 20, 0, 1},
        DescribeCase{"LB", kLongVarbinary, 500, 500, 0, 1}, DescribeCase{"DT", kDate, 6, 10, 0, 1},
        DescribeCase{"TM", kTime, 6, 8, 0, 1}, DescribeCase{"TS", kTimestamp, 16, 19, 0, 1},
        // Literals: never null; integers by size, at the edges of 16 bits.
        DescribeCase{"32767", kSmallint, 2, 5, 0, 0}, DescribeCase{"-32768", kSmallint, 2, 5, 0, 0},
        DescribeCase{"32768", kInteger, 4, 10, 0, 0}, DescribeCase{"-32769", kInteger, 4, 10, 0, 0},
        DescribeCase{"2147483647", kInteger, 4, 10, 0, 0},
        DescribeCase{"2147483648", kDouble, 8, 15, 0, 0}, DescribeCase{"1.5", kDouble, 8, 15, 0, 0},
        DescribeCase{"'abc'", kVarchar, 3, 3, 0, 0},
        DescribeCase{"X'ABCD'", kVarbinary, 2, 2, 0, 0},
        DescribeCase{"{d '2024-01-31'}", kDate, 6, 10, 0, 0},
        DescribeCase{"{t '12:00:00'}", kTime, 6, 8, 0, 0},
        DescribeCase{"{ts '2024-01-31 12:00:00'}", kTimestamp, 16, 19, 0, 0},
        DescribeCase{"USER", kVarchar, 254, 254, 0, 2},
        // Arithmetic: integers stay integers, anything else is a double.
        DescribeCase{"I + S", kInteger, 4, 10, 0, 1},
        DescribeCase{"TI * BT", kInteger, 4, 10, 0, 1},
        DescribeCase{"I + 1", kInteger, 4, 10, 0, 0}, DescribeCase{"I / 2", kInteger, 4, 10, 0, 0},
        DescribeCase{"D * 2", kDouble, 8, 15, 0, 1}, DescribeCase{"I + D", kDouble, 8, 15, 0, 1},
        DescribeCase{"N - D", kDouble, 8, 15, 0, 1}, DescribeCase{"R + 1", kDouble, 8, 15, 0, 1},
        DescribeCase{"F + I", kDouble, 8, 15, 0, 1}, DescribeCase{"I - DB", kDouble, 8, 15, 0, 1},
        DescribeCase{"1.5 * 2", kDouble, 8, 15, 0, 0}, DescribeCase{"-I", kInteger, 4, 10, 0, 0},
        DescribeCase{"-D", kDecimal, 10, 10, 2, 1},
        DescribeCase{"I + S * TI - 1", kInteger, 4, 10, 0, 1},
        // Scalar functions.
        DescribeCase{"NOW()", kTimestamp, 16, 19, 0, 0},
        DescribeCase{"CURRENT_TIMESTAMP", kTimestamp, 16, 19, 0, 0},
        DescribeCase{"CURTIME()", kTime, 6, 8, 0, 0}, DescribeCase{"CURDATE()", kDate, 6, 10, 0, 0},
        DescribeCase{"ABS(I)", kDouble, 8, 15, 0, 0},
        DescribeCase{"MOD(I, 3)", kInteger, 4, 10, 0, 0},
        DescribeCase{"LENGTH(V)", kInteger, 4, 10, 0, 1},
        DescribeCase{"UCASE(C)", kVarchar, 254, 254, 0, 1},
        DescribeCase{"UCASE(LV)", kVarchar, 1000, 1000, 0, 1},
        DescribeCase{"CONCAT(V, LV)", kVarchar, 1040, 1040, 0, 1},
        DescribeCase{"DAYNAME(DT)", kVarchar, 254, 254, 0, 1},
        DescribeCase{"TIMESTAMPADD(SQL_TSI_DAY, 1, TS)", kTimestamp, 16, 19, 0, 1},
        DescribeCase{"BIT_AND(TI, S)", kSmallint, 2, 5, 0, 1},
        DescribeCase{"BIT_OR(BT, I)", kInteger, 4, 10, 0, 1},
        DescribeCase{"BIT_NOT(TI)", kTinyint, 1, 3, 0, 1},
        DescribeCase{"CONVERT(I, SQL_CHAR)", kChar, 254, 254, 0, 0},
        DescribeCase{"CONVERT(V, SQL_INTEGER)", kInteger, 4, 10, 0, 1},
        DescribeCase{"CONVERT(I, SQL_DECIMAL)", kDouble, 8, 15, 0, 0},
        DescribeCase{"CONVERT(LV, SQL_VARCHAR)", kVarchar, 1000, 1000, 0, 1},
        DescribeCase{"CONVERT(LB, SQL_VARCHAR)", kVarchar, 1000, 1000, 0, 1},
        DescribeCase{"CONVERT(DT, SQL_TYPE_DATE)", kTypeDate, 6, 10, 0, 1},
        // Set functions: SUM is a double, AVG of integers an integer, COUNT
        // an integer; over no rows all but COUNT are null.
        DescribeCase{"SUM(I)", kDouble, 8, 15, 0, 1}, DescribeCase{"AVG(I)", kInteger, 4, 10, 0, 1},
        DescribeCase{"AVG(D)", kDouble, 8, 15, 0, 1},
        DescribeCase{"COUNT(*)", kInteger, 4, 10, 0, 2},
        DescribeCase{"MAX(V)", kVarchar, 40, 40, 0, 1},
        DescribeCase{"MIN(DISTINCT TS)", kTimestamp, 16, 19, 0, 1},
        DescribeCase{"SUM(I) + 1", kDouble, 8, 15, 0, 1},
        // CASE forms.
        DescribeCase{"COALESCE(S, I)", kInteger, 4, 10, 0, 0},
        DescribeCase{"COALESCE(S, 0)", kSmallint, 2, 5, 0, 0},
        DescribeCase{"COALESCE(I, D)", kDecimal, 12, 12, 2, 0},
        DescribeCase{"NULLIF(I, 0)", kInteger, 4, 10, 0, 1},
        DescribeCase{"CASE I WHEN 1 THEN 'a' ELSE 'bcd' END", kVarchar, 254, 254, 0, 0},
        DescribeCase{"CASE I WHEN 1 THEN C END", kChar, 10, 10, 0, 1},
        DescribeCase{"CASE WHEN I > 1 THEN V ELSE LV END", kLongVarchar, 4096, 4096, 0, 1},
        DescribeCase{"CASE WHEN I > 1 THEN C ELSE CONCAT(V, LV) END", kVarchar, 1040, 1040, 0, 1},
        DescribeCase{"CASE WHEN I > 1 THEN I ELSE D END", kDouble, 8, 15, 0, 1},
        DescribeCase{"CASE WHEN I > 1 THEN D ELSE I END", kDecimal, 12, 12, 2, 1},
        DescribeCase{"CASE WHEN I > 1 THEN R ELSE I END", kDouble, 8, 15, 0, 1},
        DescribeCase{"CASE WHEN I > 1 THEN DT ELSE DT END", kDate, 6, 10, 0, 1},
        DescribeCase{"CASE WHEN I > 1 THEN B ELSE VB END", kVarbinary, 255, 255, 0, 1}));

}  // namespace
