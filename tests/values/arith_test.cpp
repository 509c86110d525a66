/*
 * Runs the four arithmetic entries over tables of operand pairs and compares each result, written
 * out as text, together with the error states left in the message queue. CheckAll walks a table
 * and Run carries out one row with a queue of its own, so no message reaches the next row. The
 * tables go from integers, doubles and decimals to intervals, dates and times. The last test calls
 * the entries directly, because there the result is written over an operand.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "lib/dbc/messages/messages.h"
#include "lib/dbc/values/value.h"
#include "tests/support/queue_states.h"
#include "tests/values/value_builders.h"

namespace {

using namespace ks::test;

using Operation = void (*)(DBCHANDLE, const DBCVALUE*, const DBCVALUE*, DBCVALUE*);

// Short names with one common type, so that a table row can carry its operation as a value.
const Operation kAdd = DBCAddS, kSub = DBCSubtractS, kMul = DBCMultiplyS, kDiv = DBCDivideS;
// The ends of the 32-bit range, used where a result has to wrap.
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// One row: the operands, the text of the result and the states drained from the queue. An empty
// `states` demands that no message was left, so a NULL with a message and a NULL without one are
// different outcomes.
struct ArithCase {
    Operation op;
    DBCVALUE left;
    DBCVALUE right;
    const char* expected;  // as Describe writes it
    const char* states;
};

// The result starts as a character value with a known buffer, so that an operation which writes
// there is noticed even when its type and data are right.
std::string Run(const ArithCase& c, std::string* states) {
    ScopedQueue queue;
    DBCVALUE result = Chars("untouched buffer");
    c.op(queue, &c.left, &c.right, &result);
    *states = DrainStates(queue);
    EXPECT_STREQ(static_cast<const char*>(result.buffer), "untouched buffer")
        << "only the type and the data change";
    return Describe(result);
}

// Rows have no names, so the operands are written into the failure text to tell them apart. A
// failing row does not stop the ones after it.
void CheckAll(std::initializer_list<ArithCase> cases) {
    for (const ArithCase& c : cases) {
        std::string states;
        EXPECT_EQ(Run(c, &states), c.expected) << Describe(c.left) << " and " << Describe(c.right);
        EXPECT_EQ(states, c.states) << Describe(c.left) << " and " << Describe(c.right);
    }
}

// Results keep their low 32 bits and no message is left: 65536 * 65536 is 2 to the 32nd and
// becomes 0. The smallest integer divided by -1 has no 32-bit answer and gives itself back; a
// plain machine division would fault on x86. Only a zero divisor is refused, with "22012".
TEST(Arithmetic, IntegersWrapAndDivideTowardZero) {
    CheckAll({
        {kAdd, Int(2), Int(3), "int 5", ""},
        {kAdd, Int(kMax), Int(1), "int -2147483648", ""},
        {kSub, Int(kMin), Int(1), "int 2147483647", ""},
        {kMul, Int(65536), Int(65536), "int 0", ""},
        {kMul, Int(kMin), Int(-1), "int -2147483648", ""},
        {kDiv, Int(7), Int(2), "int 3", ""},
        {kDiv, Int(-7), Int(2), "int -3", ""},
        {kDiv, Int(kMin), Int(-1), "int -2147483648", ""},
        {kDiv, Int(7), Int(0), "NULL", "22012"},
    });
}

// One double operand is enough: 7 / 2.0 is 3.5 where the integers gave 3. A zero divisor is
// refused whether it is 0.0, -0.0 or the integer 0, so no infinity comes out.
TEST(Arithmetic, ADoubleMakesTheResultADouble) {
    CheckAll({
        {kDiv, Int(7), Dbl(2.0), "double 3.5", ""},
        {kAdd, Dbl(0.25), Int(1), "double 1.25", ""},
        {kSub, Int(1), Dbl(0.5), "double 0.5", ""},
        {kMul, Dbl(1.5), Dbl(2), "double 3", ""},
        {kDiv, Int(7), Dbl(0.0), "NULL", "22012"},
        {kDiv, Dbl(7), Dbl(-0.0), "NULL", "22012"},
        {kDiv, Dbl(7), Int(0), "NULL", "22012"},
    });
}

// Decimals with decimals and integers stay exact to the last of 18 digits
// and beyond; a result past 64 bits is "22003", never a wrapped number.
TEST(Arithmetic, DecimalsAreExactAndRefuseWhatDoesNotFit) {
    // Eighteen nines, the largest number of 18 digits. Nine times it still fits in 64 bits, ten
    // times does not.
    constexpr std::int64_t k18 = 999999999999999999;
    constexpr std::int64_t kTop = std::numeric_limits<std::int64_t>::max();
    // Dec takes the digits and the number of them after the point. Where a common scale would
    // overflow, digits are dropped from the end: 9999999999999999.99 - 0.005 needs
    // 9999999999999999985 at scale 3, past 64 bits, so it is rounded to scale 2, the half going up
    // to ...99. Division leaves the decimals and gives a double, and so does a double operand.
    CheckAll({
        {kAdd, Dec(k18, 0), Int(1), "decimal 1000000000000000000e-0", ""},
        {kSub, Dec(-k18, 0), Int(1), "decimal -1000000000000000000e-0", ""},
        {kAdd, Dec(123456789012345678, 0), Dec(-123456789012345677, 0), "decimal 1e-0", ""},
        // Fraction digits beyond 64 bits give way, rounded.
        {kAdd, Dec(k18, 2), Dec(1, 18), "decimal 999999999999999999e-2", ""},
        {kSub, Dec(k18, 2), Dec(5, 3), "decimal 999999999999999999e-2", ""},
        {kAdd, Dec(1, 18), Dec(k18, 18), "decimal 1000000000000000000e-18", ""},
        {kSub, Dec(5, 1), Int(1), "decimal -5e-1", ""},
        {kMul, Dec(k18, 0), Int(9), "decimal 8999999999999999991e-0", ""},
        {kMul, Dec(k18, 0), Int(10), "NULL", "22003"},
        {kAdd, Dec(kTop, 0), Int(1), "NULL", "22003"},
        {kSub, Dec(-kTop, 0), Int(2), "NULL", "22003"},
        {kMul, Dec(k18, 18), Dec(k18, 18), "decimal 999999999999999998e-18", ""},
        {kMul, Dec(15, 1), Dec(15, 1), "decimal 225e-2", ""},
        {kDiv, Dec(3, 0), Int(2), "double 1.5", ""},
        {kDiv, Dec(3, 0), Dec(0, 2), "NULL", "22012"},
        {kAdd, Dec(1, 1), Dbl(0.25), "double 0.35", ""},
    });
}

// The types are looked at before the divisor, so NULL / 0 and "a" / 0 leave no "22012". A no-data
// operand outranks the rest: it gives "100" on either side, even next to a character value that
// would otherwise make the result NULL.
TEST(Arithmetic, OtherCombinationsAreNullWithoutAMessage) {
    CheckAll({
        {kAdd, Chars("a"), Int(1), "NULL", ""},
        {kAdd, Null(), Int(1), "NULL", ""},
        {kDiv, Null(), Int(0), "NULL", ""},
        {kDiv, Chars("a"), Int(0), "NULL", ""},
        {kAdd, Date(2024, 1, 1), Date(2024, 1, 1), "NULL", ""},
        {kSub, Date(2024, 1, 1), Interval(D, D, 0, 0, 1, 0, 0, 0), "NULL", ""},
        {kSub, Stamp(2024, 1, 1, 0, 0, 0), Stamp(2024, 1, 1, 0, 0, 0), "NULL", ""},
        {kMul, Interval(D, D, 0, 0, 1, 0, 0, 0), Interval(D, D, 0, 0, 1, 0, 0, 0), "NULL", ""},
        {kDiv, Int(2), Interval(D, D, 0, 0, 1, 0, 0, 0), "NULL", ""},
        {kAdd, Bool(-1), Bool(-1), "NULL", ""},
        {kAdd, OfType(8), Int(1), "NULL", ""},
        {kAdd, NoData(), Int(1), "100", ""},
        {kDiv, Int(1), NoData(), "100", ""},
        {kAdd, NoData(), Chars("a"), "100", ""},
    });
}

// The text gives the first and last field, from 6 for years down to 1 for seconds, and then the
// values. The result spans the fields of both operands: 1 month - 1 year is -11 months in a
// year-to-month interval. Each field carries the sign, so 1:00 - 2:30 is -1 hour and -30 minutes.
// Months and days do not mix. Minutes alone have no larger field to carry into and wrap at 32
// bits.
TEST(Arithmetic, IntervalsAddAndNormalise) {
    CheckAll({
        {kAdd, Interval(Y, MO, 1, 11, 0, 0, 0, 0), Interval(MO, MO, 0, 3, 0, 0, 0, 0),
         "interval 6,5: 2 2 0 0 0 0 0", ""},
        {kSub, Interval(Y, MO, 1, 0, 0, 0, 0, 0), Interval(MO, MO, 0, 3, 0, 0, 0, 0),
         "interval 6,5: 0 9 0 0 0 0 0", ""},
        {kSub, Interval(MO, MO, 0, 1, 0, 0, 0, 0), Interval(Y, Y, 1, 0, 0, 0, 0, 0),
         "interval 6,5: 0 -11 0 0 0 0 0", ""},
        {kAdd, Interval(MO, MO, 0, 1, 0, 0, 0, 0), Interval(D, D, 0, 0, 1, 0, 0, 0), "NULL", ""},
        {kAdd, Interval(D, S, 0, 0, 0, 23, 59, 59), Interval(S, S, 0, 0, 0, 0, 0, 1),
         "interval 4,1: 0 0 1 0 0 0 0", ""},
        {kSub, Interval(D, D, 0, 0, 1, 0, 0, 0), Interval(S, S, 0, 0, 0, 0, 0, 30),
         "interval 4,1: 0 0 0 23 59 30 0", ""},
        {kSub, Interval(H, H, 0, 0, 0, 1, 0, 0), Interval(H, MI, 0, 0, 0, 2, 30, 0),
         "interval 3,2: 0 0 0 -1 -30 0 0", ""},
        {kAdd, Interval(MI, MI, 0, 0, 0, 0, kMax, 0), Interval(MI, MI, 0, 0, 0, 0, 1, 0),
         "interval 2,2: 0 0 0 0 -2147483648 0 0", ""},
    });
}

// The number loses its fraction first: 1:20 times 2.9 is 1:20 times 2, or 2:40. That makes 0.5 and
// -0.9 zero, which is refused as a divisor but gives an empty interval as a factor. Products are
// normalised, 3 times 12 hours being 1 day 12 hours, while 3 days divided by 2 is 1 day with no
// hours carried over.
TEST(Arithmetic, IntervalsScaleByNumbers) {
    CheckAll({
        {kMul, Interval(D, S, 0, 0, 0, 12, 0, 0), Int(3), "interval 4,1: 0 0 1 12 0 0 0", ""},
        {kMul, Int(-2), Interval(Y, MO, 1, 6, 0, 0, 0, 0), "interval 6,5: -3 0 0 0 0 0 0", ""},
        {kMul, Interval(H, MI, 0, 0, 0, 1, 20, 0), Dbl(2.9), "interval 3,2: 0 0 0 2 40 0 0", ""},
        {kMul, Dbl(-1.5), Interval(S, S, 0, 0, 0, 0, 0, 10, 5), "interval 1,1: 0 0 0 0 0 -10 -5",
         ""},
        {kDiv, Interval(D, H, 0, 0, 3, 0, 0, 0), Int(2), "interval 4,3: 0 0 1 0 0 0 0", ""},
        {kDiv, Interval(H, H, 0, 0, 0, 7, 0, 0), Dbl(2.5), "interval 3,3: 0 0 0 3 0 0 0", ""},
        {kDiv, Interval(H, H, 0, 0, 0, kMin, 0, 0), Int(-1),
         "interval 3,3: 0 0 0 -2147483648 0 0 0", ""},
        {kDiv, Interval(H, H, 0, 0, 0, 7, 0, 0), Int(0), "NULL", "22012"},
        {kDiv, Interval(H, H, 0, 0, 0, 7, 0, 0), Dbl(0.5), "NULL", "22012"},
        {kDiv, Interval(H, H, 0, 0, 0, 7, 0, 0), Dbl(-0.9), "NULL", "22012"},
        {kMul, Interval(H, H, 0, 0, 0, 7, 0, 0), Dbl(0.5), "interval 3,3: 0 0 0 0 0 0 0", ""},
    });
}

// A day that its month lacks runs on into the next: January 31 plus a month is February 31, which
// is March 2 in 2000 and March 3 in 2001.
TEST(Arithmetic, DatesAndIntervalsFollowTheCalendar) {
    // The interval decides the type of the result. A date plus months stays a date, but plus days
    // or hours it becomes a timestamp. A time plus hours stays within the day, 10 + 25 = 35 giving
    // 11 o'clock, and plus a day it becomes a timestamp. The interval's fraction is left out, so
    // .250 plus 1 second and 999 keeps .250. A year past 32767 gives NULL without a message.
    CheckAll({
        {kSub, Date(2024, 3, 1), Date(2024, 2, 1), "interval 4,4: 0 0 29 0 0 0 0", ""},
        {kSub, Date(2023, 3, 1), Date(2023, 2, 1), "interval 4,4: 0 0 28 0 0 0 0", ""},
        {kSub, Date(2024, 2, 1), Date(2024, 3, 1), "interval 4,4: 0 0 -29 0 0 0 0", ""},
        {kSub, Date(1960, 1, 1), Date(1959, 12, 31), "interval 4,4: 0 0 1 0 0 0 0", ""},
        {kSub, Date(2200, 1, 1), Date(1900, 1, 1), "interval 4,4: 0 0 109573 0 0 0 0", ""},
        {kSub, Date(2024, 2, 30), Date(2024, 3, 1), "interval 4,4: 0 0 0 0 0 0 0", ""},
        {kAdd, Date(2000, 1, 31), Interval(MO, MO, 0, 1, 0, 0, 0, 0), "date 2000-3-2", ""},
        {kAdd, Date(2001, 1, 31), Interval(MO, MO, 0, 1, 0, 0, 0, 0), "date 2001-3-3", ""},
        {kAdd, Interval(Y, MO, 1, 2, 0, 0, 0, 0), Date(2023, 12, 15), "date 2025-2-15", ""},
        {kAdd, Date(2024, 3, 31), Interval(MO, MO, 0, -1, 0, 0, 0, 0), "date 2024-3-2", ""},
        {kAdd, Date(2024, 1, 1), Interval(D, D, 0, 0, 1, 0, 0, 0), "timestamp 2024-1-2 0:0:0.0",
         ""},
        {kAdd, Date(2024, 1, 1), Interval(H, H, 0, 0, 0, -1, 0, 0), "timestamp 2023-12-31 23:0:0.0",
         ""},
        {kAdd, Time(10, 0, 0), Interval(H, H, 0, 0, 0, 25, 0, 0), "time 11:0:0", ""},
        {kAdd, Time(0, 0, 30), Interval(S, S, 0, 0, 0, 0, 0, -60), "time 23:59:30", ""},
        {kAdd, Time(10, 0, 0), Interval(D, D, 0, 0, 1, 0, 0, 0), "timestamp 1900-1-1 10:0:0.0", ""},
        {kAdd, Stamp(2024, 2, 29, 23, 59, 59, 250), Interval(S, S, 0, 0, 0, 0, 0, 1, 999),
         "timestamp 2024-3-1 0:0:0.250", ""},
        {kAdd, Stamp(2024, 12, 31, 12, 0, 0), Interval(Y, MO, 0, 2, 0, 0, 0, 0),
         "timestamp 2025-3-3 12:0:0.0", ""},
        {kAdd, Stamp(1600, 2, 28, 0, 0, 0), Interval(D, D, 0, 0, 1, 0, 0, 0),
         "timestamp 1600-2-29 0:0:0.0", ""},
        {kAdd, Date(32767, 12, 31), Interval(D, D, 0, 0, 1, 0, 0, 0), "NULL", ""},
    });
}

// Dates around the changes to and from daylight saving time in Europe: civil
// arithmetic knows no such change.
TEST(Arithmetic, DaylightSavingChangesMakeNoDifference) {
    // In Central Europe 2:30 on March 31 2024 was skipped by the clocks, yet it is the right
    // answer here. Going through local time would also count October 27, a day of 25 hours,
    // wrongly.
    CheckAll({
        {kSub, Date(2024, 4, 1), Date(2024, 3, 31), "interval 4,4: 0 0 1 0 0 0 0", ""},
        {kSub, Date(2024, 3, 31), Date(2024, 3, 30), "interval 4,4: 0 0 1 0 0 0 0", ""},
        {kSub, Date(2024, 10, 28), Date(2024, 10, 27), "interval 4,4: 0 0 1 0 0 0 0", ""},
        {kAdd, Stamp(2024, 3, 31, 1, 30, 0), Interval(H, H, 0, 0, 0, 1, 0, 0),
         "timestamp 2024-3-31 2:30:0.0", ""},
        {kAdd, Stamp(2024, 3, 30, 12, 0, 0), Interval(D, D, 0, 0, 1, 0, 0, 0),
         "timestamp 2024-3-31 12:0:0.0", ""},
        {kAdd, Stamp(2024, 10, 27, 2, 30, 0), Interval(MI, MI, 0, 0, 0, 0, 60, 0),
         "timestamp 2024-10-27 3:30:0.0", ""},
        {kAdd, Date(2024, 3, 31), Interval(MO, MO, 0, 1, 0, 0, 0, 0), "date 2024-5-1", ""},
    });
}

// Both operands have to be read before anything is written to the result. The second call is the
// harder one, as the interval it overwrites turns into a date: storing the new type early would
// spoil the month still to be added.
TEST(Arithmetic, TheResultMayBeAnOperand) {
    ScopedQueue queue;
    DBCVALUE a = Int(6), b = Int(7);
    DBCMultiplyS(queue, &a, &b, &a);
    EXPECT_EQ(Describe(a), "int 42");
    DBCVALUE date = Date(2024, 1, 31), month = Interval(MO, MO, 0, 1, 0, 0, 0, 0);
    DBCAddS(queue, &month, &date, &month);
    EXPECT_EQ(Describe(month), "date 2024-3-2");
}

}  // namespace
