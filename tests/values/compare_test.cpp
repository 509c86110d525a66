/*
 * Pins down what DBCCompareS returns for pairs of values: -1, 0 or 1 where an order exists, 100
 * where a side is no data, and -2 where the types cannot be compared. The tables run one pair at a
 * time on a new queue, so that the result and the records left behind can be checked together. The
 * last test feeds parsed text into the comparison to show that parser and comparison agree on the
 * unit of fractions.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/values/value.h"
#include "tests/support/queue_states.h"
#include "tests/values/value_builders.h"

namespace {

using namespace ks::test;

struct CompareCase {
    DBCVALUE left;
    DBCVALUE right;
    int expected;
};

// Mixed pairs compare what both sides have: a date against a timestamp ignores the clock, a time
// against a timestamp ignores the day. Interval qualifiers do not count, and units are not
// converted, so one day ranks above 24 hours. The fraction 4000000000 exceeds a signed 32-bit
// integer and would sort below 1 if compared as signed.
TEST(Compare, OrdersValuesAcrossTypes) {
    static const char kBytes01[] = "\x01";
    // The zeros are part of the data, so the cases pass explicit lengths instead of relying on a
    // terminator.
    static const char kBytes01Zeros[] = "\x01\x00\x00";
    static const char kBytes0102[] = "\x01\x02";
    const CompareCase cases[] = {
        {Null(), Null(), 0},
        {Null(), Int(5), -1},
        {Int(5), Null(), 1},
        {Null(), Bool(-1), -1},
        {Chars("a"), Null(), 1},
        {Interval(4, 4, 0, 0, 1, 0, 0, 0), Null(), 1},
        {Int(3), Int(5), -1},
        {Int(-2147483647 - 1), Int(2147483647), -1},
        {Int(5), Dbl(5.0), 0},
        {Dbl(5.5), Int(5), 1},
        {Dbl(-0.0), Dbl(0.0), 0},
        {Chars("abc"), Chars("abc   "), 0},
        {Chars("abc"), Chars("abd"), -1},
        {Chars("b"), Chars("a"), 1},
        {Chars("A"), Chars("a"), 1},  // string sort: lower case first
        {Chars("\x01"), Bytes(kBytes01Zeros, 3), 0},
        {Bytes(kBytes0102, 2), Bytes(kBytes01, 1), 1},
        {Bytes(kBytes01Zeros, 3), Bytes(kBytes01, 1), 0},  // trailing zero bytes ignored
        {Bytes(kBytes0102, 2), Chars("\x01\x02  "), 0},
        {Date(2024, 3, 1), Date(2024, 2, 29), 1},
        {Date(-5, 1, 1), Date(3, 1, 1), -1},  // signed years
        {Date(2024, 3, 1), Stamp(2024, 3, 1, 23, 59, 59, 999), 0},
        {Stamp(2024, 3, 1, 23, 59, 59), Date(2024, 3, 2), -1},
        {Time(10, 0, 0), Stamp(1999, 1, 1, 10, 0, 0), 0},
        {Stamp(2024, 1, 1, 9, 0, 0), Time(10, 0, 0), -1},
        {Time(10, 0, 1), Time(10, 0, 0), 1},
        {Stamp(2024, 1, 1, 0, 0, 0, 500000000), Stamp(2024, 1, 1, 0, 0, 0, 100000000), 1},
        {Stamp(2024, 1, 1, 0, 0, 0, 4000000000u), Stamp(2024, 1, 1, 0, 0, 0, 1), 1},
        {Interval(4, 4, 0, 0, 1, 0, 0, 0), Interval(3, 3, 0, 0, 0, 24, 0, 0), 1},
        {Interval(3, 3, 0, 0, 0, -1, 0, 0), Interval(3, 3, 0, 0, 0, 1, 0, 0), -1},
        {Interval(6, 5, 1, 2, 0, 0, 0, 0), Interval(5, 5, 1, 2, 0, 0, 0, 0), 0},
        // Decimals exactly, against each other and integers; neighbours a
        // double cannot tell apart are told apart.
        {Dec(123456789012345678, 0), Dec(123456789012345677, 0), 1},
        {Dec(-999999999999999999, 0), Dec(-999999999999999998, 0), -1},
        {Dec(100, 2), Int(1), 0},
        {Int(-1), Dec(-999999999999999999, 18), -1},
        {Dec(999999999999999999, 18), Dec(1, 0), -1},
        {Dec(1, 18), Dec(0, 0), 1},
        {Dec(5, 1), Dbl(0.5), 0},
        {Dbl(0.25), Dec(3, 1), -1},
        {Dec(1, 0), Null(), 1},
        {NoData(), Null(), 100},
        {Int(1), NoData(), 100},
        {NoData(), Bool(0), 100},
    };
    for (const CompareCase& c : cases) {
        ScopedQueue queue;
        EXPECT_EQ(DBCCompareS(queue, &c.left, &c.right), c.expected)
            << Describe(c.left) << " vs " << Describe(c.right);
        // No record may be posted here, not even for the pairs that give 100.
        EXPECT_EQ(DrainStates(queue), "") << Describe(c.left) << " vs " << Describe(c.right);
    }
}

// The side matters for null: Null against Bool(-1) gives -1 in the table above, but Bool(0)
// against Null is a mismatch. Bool values do not even compare with themselves, and numeric text is
// not converted to meet an integer.
TEST(Compare, PairsWithoutAnOrderAreMismatches) {
    const CompareCase cases[] = {
        {Int(1), Chars("1"), -2},
        {Chars("1"), Int(1), -2},
        {Date(2024, 1, 1), Time(0, 0, 0), -2},
        {Time(0, 0, 0), Date(2024, 1, 1), -2},
        {Bool(-1), Bool(-1), -2},
        {Bool(0), Null(), -2},
        {Int(1), Bool(-1), -2},
        {OfType(8), Null(), -2},
        {OfType(9), Int(1), -2},
        {Interval(4, 4, 0, 0, 1, 0, 0, 0), Int(1), -2},
        {Dbl(1), Date(1, 1, 1), -2},
    };
    for (const CompareCase& c : cases) {
        ScopedQueue queue;
        EXPECT_EQ(DBCCompareS(queue, &c.left, &c.right), c.expected)
            << Describe(c.left) << " vs " << Describe(c.right);
        auto texts = DrainTexts(queue);
        // Exactly one message per pair, so a mismatch must not be reported twice.
        EXPECT_EQ(texts, std::vector<std::string>{"Data type mismatch"}) << Describe(c.left);
    }
}

// Taken as bare digits, 5 would sort below 10. The parser has to scale both to the same unit,
// 500000000 against 100000000 billionths, for .5 to come out greater than .10.
TEST(Compare, ParsedTimestampFractionsSortByTheirValue) {
    ScopedQueue queue;
    // The zero timestamp supplies the value's type; the parser below fills in just the record
    // inside it.
    DBCVALUE half = Stamp(0, 0, 0, 0, 0, 0);
    DBCVALUE tenth = half;
    DBCCharToTimestampS(queue, &half.data.ts, "2024-01-01 12:00:00.5", DBC_NTS);
    DBCCharToTimestampS(queue, &tenth.data.ts, "2024-01-01 12:00:00.10", DBC_NTS);
    EXPECT_EQ(DBCCompareS(queue, &half, &tenth), 1);
    EXPECT_EQ(DBCCompareS(queue, &tenth, &half), -1);
}

}  // namespace
