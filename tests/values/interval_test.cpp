/*
 * Runs a table of intervals through NormalizeInterval and compares the result with an expected
 * text and an expected sign. Each case is built with the Interval builder, normalized as a bare
 * DBCINTERVAL, and put back into a DBCVALUE so that Describe can print it. The sign is read from
 * the normalized record, not from the input.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/dbc/datatypes/interval.h"
#include "tests/values/value_builders.h"

namespace {

using namespace ks::test;

// The text in after lists the borders, then year to fraction. The sign is 1 for a zero interval
// too, and 0 where the borders are invalid and the fields stay as they were.
struct IntervalCase {
    DBCVALUE before;
    const char* after;
    int sign;
};

TEST(NormalizeInterval, CarriesGivesOneSignAndFoldsMissingFields) {
    // Fields above the leading border fold into it: 1 hour, 1 minute, 1 second as minute to second
    // becomes 61 and 1.
    const IntervalCase cases[] = {
        {Interval(D, S, 0, 0, 0, 25, 0, 0), "interval 4,1: 0 0 1 1 0 0 0", 1},
        {Interval(H, MI, 0, 0, 1, 2, 0, 0), "interval 3,2: 0 0 0 26 0 0 0", 1},
        {Interval(MI, S, 0, 0, 0, 1, 1, 1), "interval 2,1: 0 0 0 0 61 1 0", 1},
        {Interval(S, S, 0, 0, 1, 0, 0, 1), "interval 1,1: 0 0 0 0 0 86401 0", 1},
        {Interval(D, S, 0, 0, 1, -1, 0, 0), "interval 4,1: 0 0 0 23 0 0 0", 1},
        {Interval(D, S, 0, 0, -1, 1, 0, 0), "interval 4,1: 0 0 0 -23 0 0 0", -1},
        {Interval(D, S, 0, 0, 1, 0, -30, 0), "interval 4,1: 0 0 0 23 30 0 0", 1},
        {Interval(D, S, 0, 0, 0, 0, -1, 30), "interval 4,1: 0 0 0 0 0 -30 0", -1},
        {Interval(D, S, 0, 0, 0, 0, 0, -150), "interval 4,1: 0 0 0 0 -2 -30 0", -1},
        {Interval(D, S, 0, 0, 0, 0, 0, 0, 12345678), "interval 4,1: 0 0 0 0 0 0 12345678", 1},
        {Interval(Y, MO, 0, 25, 0, 0, 0, 0), "interval 6,5: 2 1 0 0 0 0 0", 1},
        {Interval(Y, MO, 0, -25, 0, 0, 0, 0), "interval 6,5: -2 -1 0 0 0 0 0", -1},
        {Interval(Y, MO, 1, -1, 0, 0, 0, 0), "interval 6,5: 0 11 0 0 0 0 0", 1},
        {Interval(Y, MO, -1, 1, 0, 0, 0, 0), "interval 6,5: 0 -11 0 0 0 0 0", -1},
        {Interval(MO, MO, 2, 3, 0, 0, 0, 0), "interval 5,5: 0 27 0 0 0 0 0", 1},
        {Interval(MO, D, 1, 99, 99, 0, 0, 0), "interval 5,4: 1 99 99 0 0 0 0", 0},  // invalid
        {Interval(D, D, 0, 0, 0, 0, 0, 0, -1), "interval 4,4: 0 0 0 0 0 0 -1", -1},
        {Interval(D, D, 0, 0, 0, 0, 0, 0), "interval 4,4: 0 0 0 0 0 0 0", 1},
    };
    for (const IntervalCase& c : cases) {
        // A copy is normalized, so c.before still shows the input in a failure message.
        DBCINTERVAL iv = c.before.data.interval;
        ks::dbc::NormalizeInterval(&iv);
        DBCVALUE after = c.before;
        after.data.interval = iv;
        EXPECT_EQ(Describe(after), c.after) << Describe(c.before);
        EXPECT_EQ(ks::dbc::GetIntervalSign(iv), c.sign) << Describe(c.before);
    }
}

}  // namespace
