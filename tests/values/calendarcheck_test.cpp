// The checks of dates, times and timestamps against the calendar and the
// clock: every field at its edges, February 29 by the leap-year rule.
#include <gtest/gtest.h>

#include <string>

#include "lib/dbc/datatypes/value_calendar.h"
#include "tests/support/queue_states.h"
#include "tests/values/value_builders.h"

namespace {

using namespace ks::test;

struct CheckCase {
    DBCVALUE value;
    // Doubles as the expected return value: an empty string means the check must return true.
    const char* states;  // "" where the calendar and the clock have it
};

// 2000 is a leap year because 400 divides it, 1900 is not because only 100 does. Hour 24 and
// second 60 are refused, so there is no end-of-day or leap-second allowance. Values that are no
// date or time, such as Int(99) and null, pass without a record.
TEST(CalendarChecks, OnlyDaysAndTimesThatExistPass) {
    const CheckCase cases[] = {
        {Date(2024, 2, 29), ""},
        {Date(2000, 2, 29), ""},
        {Date(2023, 2, 29), "22008"},
        {Date(1900, 2, 29), "22008"},
        {Date(2023, 2, 28), ""},
        {Date(2023, 4, 31), "22008"},
        {Date(2023, 12, 31), ""},
        {Date(2023, 12, 32), "22008"},
        {Date(2023, 13, 1), "22008"},
        {Date(2023, 0, 1), "22008"},
        {Date(2023, 1, 0), "22008"},
        {Date(1, 1, 1), ""},
        {Time(0, 0, 0), ""},
        {Time(23, 59, 59), ""},
        {Time(24, 0, 0), "22008"},
        {Time(25, 0, 0), "22008"},
        {Time(23, 60, 0), "22008"},
        {Time(23, 59, 60), "22008"},
        {Time(23, 59, 61), "22008"},
        {Stamp(2024, 2, 29, 23, 59, 59), ""},
        {Stamp(2023, 2, 30, 10, 0, 0), "22008"},
        {Stamp(2023, 13, 1, 10, 0, 0), "22008"},
        {Stamp(2023, 1, 1, 24, 0, 0), "22008"},
        {Stamp(2023, 1, 1, 0, 0, 60), "22008"},
        {Int(99), ""},
        {Null(), ""},
    };
    for (const CheckCase& c : cases) {
        // A fresh queue per case keeps the states of one case out of the next.
        ScopedQueue queue;
        const bool passed = ks::dbc::CheckDateTime(queue, c.value);
        EXPECT_EQ(DrainStates(queue), c.states) << Describe(c.value);
        EXPECT_EQ(passed, *c.states == '\0') << Describe(c.value);
    }
}

// The fraction counts billionths of a second, so 999999999 is the last one accepted. Both calls
// share one queue, and the single 22008 at the end also proves that the accepted timestamp posted
// nothing.
TEST(CalendarChecks, AFractionOfAWholeSecondOrMoreIsRefused) {
    DBCTIMESTAMP ts{2024, 1, 1, 0, 0, 0, 999999999};
    ScopedQueue queue;
    EXPECT_TRUE(ks::dbc::CheckTimestamp(queue, ts));
    ts.fraction = 1000000000;
    EXPECT_FALSE(ks::dbc::CheckTimestamp(queue, ts));
    EXPECT_EQ(DrainStates(queue), "22008");
}

}  // namespace
