/*
 * Checks the typed getters, which convert a value of whatever type into an integer, double, date,
 * time, timestamp or interval. The outputs are seeded with recognisable numbers before a call, so
 * a test can tell an output left alone from one set to zero. Three outcomes recur: null gives
 * zeros, text that does not parse posts 22018, and a type without a conversion posts HY000 and
 * leaves the output as it was. Draining the queue empties it, so a check of states covers the
 * calls since the previous drain.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/dbc/messages/messages.h"
#include "lib/dbc/values/value.h"
#include "tests/support/queue_states.h"
#include "tests/values/value_builders.h"

namespace {

using namespace ks::test;

// Seeds the outputs and is a result no conversion in the table yields, so finding it afterwards
// means that nothing was written.
constexpr std::int32_t kUnchanged = -4242;

struct IntCase {
    DBCVALUE value;
    std::int32_t expected;
    // What a single getter call posts; the loop makes two calls per case.
    const char* states;
};

// Doubles and numeric text lose their fraction toward zero, -7.9 giving -7, and doubles out of
// range are held at the 32-bit limits. Bytes are read low byte first, so 01 02 is 1 + 2 * 256 =
// 513, and four FF bytes are -1; five bytes no longer fit and are a mismatch. An interval of one
// field gives that field, but one of seconds or one spanning two fields is refused.
TEST(ValueGetters, IntegersFromEveryType) {
    static const char k0102[] = "\x01\x02";
    static const char kFourFF[] = "\xFF\xFF\xFF\xFF";
    static const char kFive[] = "\x01\x02\x03\x04\x05";
    const IntCase cases[] = {
        {Null(), 0, ""},
        {Int(-7), -7, ""},
        {Dbl(-7.9), -7, ""},
        {Dbl(7.9), 7, ""},
        {Dbl(1e12), 2147483647, ""},  // held to 32 bits
        {Dbl(-1e12), -2147483647 - 1, ""},
        {Chars(" 12.7 "), 12, ""},
        {Chars("-3e2"), -300, ""},
        {Chars("12x"), kUnchanged, "22018"},
        {Bytes(k0102, 2), 513, ""},
        {Bytes(kFourFF, 4), -1, ""},
        {Bytes(kFive, 5), kUnchanged, "HY000"},
        {Interval(Y, Y, 3, 0, 0, 0, 0, 0), 3, ""},
        {Interval(MO, MO, 0, -4, 0, 0, 0, 0), -4, ""},
        {Interval(D, D, 0, 0, 5, 0, 0, 0), 5, ""},
        {Interval(H, H, 0, 0, 0, 6, 0, 0), 6, ""},
        {Interval(MI, MI, 0, 0, 0, 0, 7, 0), 7, ""},
        {Interval(S, S, 0, 0, 0, 0, 0, 8), kUnchanged, "HY000"},
        {Interval(D, H, 0, 0, 1, 2, 0, 0), kUnchanged, "HY000"},
        {Date(2024, 1, 1), kUnchanged, "HY000"},
        {Time(1, 1, 1), kUnchanged, "HY000"},
        {Stamp(2024, 1, 1, 1, 1, 1), kUnchanged, "HY000"},
        {Bool(-1), kUnchanged, "HY000"},
        {OfType(8), kUnchanged, "HY000"},
        {NoData(), kUnchanged, "HY000"},
    };
    for (const IntCase& c : cases) {
        ScopedQueue queue;
        std::int32_t as_long = kUnchanged;
        int as_int = kUnchanged;
        DBCGetValueLongDataS(queue, &c.value, &as_long);
        EXPECT_EQ(as_long, c.expected) << Describe(c.value);
        DBCGetValueIntDataS(queue, &c.value, &as_int);
        EXPECT_EQ(as_int, c.expected) << Describe(c.value);
        std::string once = c.states;
        // Both getters post to the same queue, so a failing case must show its state twice, as in
        // "22018 22018".
        EXPECT_EQ(DrainStates(queue), once.empty() ? "" : once + " " + once) << Describe(c.value);
    }
}

// Follows the integer rules for null, text and intervals, but binary data has no conversion to
// double and is a mismatch.
TEST(ValueGetters, DoublesFromEveryType) {
    const struct {
        DBCVALUE value;
        double expected;
        const char* states;
    } cases[] = {
        {Null(), 0.0, ""},
        {Int(-7), -7.0, ""},
        {Dbl(2.5), 2.5, ""},
        {Chars("2.5e1"), 25.0, ""},
        {Chars("x"), -1.5, "22018"},
        {Interval(H, H, 0, 0, 0, 6, 0, 0), 6.0, ""},
        {Interval(S, S, 0, 0, 0, 0, 0, 8), -1.5, "HY000"},
        {Bytes("ab"), -1.5, "HY000"},
        {Date(2024, 1, 1), -1.5, "HY000"},
        {Bool(0), -1.5, "HY000"},
    };
    for (const auto& c : cases) {
        ScopedQueue queue;
        // Seed that must survive a failure; the failing cases name it as their expected value.
        double value = -1.5;
        DBCGetValueDoubleDataS(queue, &c.value, &value);
        EXPECT_EQ(value, c.expected) << Describe(c.value);
        EXPECT_EQ(DrainStates(queue), c.states) << Describe(c.value);
    }
}

// The record getters, each shown as the value it would make.
std::string AsDate(DBCHANDLE queue, const DBCVALUE& v) {
    // The nines mark an untouched record: "date 9-9-9" means the getter wrote nothing, "date
    // 0-0-0" that it cleared the date.
    DBCDATE d{9, 9, 9};
    DBCGetValueDateDataS(queue, &v, &d);
    return Describe(Date(d.year, d.month, d.day));
}
std::string AsTime(DBCHANDLE queue, const DBCVALUE& v) {
    DBCTIME t{9, 9, 9};
    DBCGetValueTimeDataS(queue, &v, &t);
    return Describe(Time(t.hour, t.minute, t.second));
}
// The now argument supplies the day when the value is a bare time; it may be null.
std::string AsStamp(DBCHANDLE queue, const DBCVALUE& v, const DBCTIMESTAMP* now) {
    DBCTIMESTAMP ts{9, 9, 9, 9, 9, 9, 9};
    DBCGetValueTimestampDataS(queue, &v, now, &ts);
    return Describe(Stamp(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, ts.fraction));
}

TEST(ValueGetters, DatesTimesAndTimestamps) {
    ScopedQueue queue;
    const DBCVALUE stamp = Stamp(2024, 3, 1, 4, 5, 6, 7);
    EXPECT_EQ(AsDate(queue, Null()), "date 0-0-0");
    EXPECT_EQ(AsDate(queue, Date(2024, 3, 1)), "date 2024-3-1");
    EXPECT_EQ(AsDate(queue, stamp), "date 2024-3-1");
    EXPECT_EQ(AsDate(queue, Chars("2024-03-01")), "date 2024-3-1");
    // Text that fails to parse still clears the date, whereas a mismatched type further down
    // leaves the nines in place.
    EXPECT_EQ(AsDate(queue, Chars("nonsense")), "date 0-0-0");
    EXPECT_EQ(DrainStates(queue), "22018");
    EXPECT_EQ(AsDate(queue, Time(1, 2, 3)), "date 9-9-9");
    EXPECT_EQ(AsDate(queue, Int(1)), "date 9-9-9");
    // One record for the time and one for the integer; the 22018 was already drained above.
    EXPECT_EQ(DrainStates(queue), "HY000 HY000");

    EXPECT_EQ(AsTime(queue, Null()), "time 0:0:0");
    EXPECT_EQ(AsTime(queue, Time(1, 2, 3)), "time 1:2:3");
    EXPECT_EQ(AsTime(queue, stamp), "time 4:5:6");
    EXPECT_EQ(AsTime(queue, Chars("01:02:03")), "time 1:2:3");
    EXPECT_EQ(AsTime(queue, Date(2024, 1, 1)), "time 9:9:9");
    EXPECT_EQ(DrainStates(queue), "HY000");

    // Its fraction of 5 is there to show what is not taken over: a bare time gets the day
    // 1999-12-31 from here, but its own clock and a fraction of 0.
    const DBCTIMESTAMP now{1999, 12, 31, 23, 0, 0, 5};
    EXPECT_EQ(AsStamp(queue, Null(), &now), "timestamp 0-0-0 0:0:0.0");
    EXPECT_EQ(AsStamp(queue, stamp, &now), "timestamp 2024-3-1 4:5:6.7");
    EXPECT_EQ(AsStamp(queue, Date(2024, 3, 1), &now), "timestamp 2024-3-1 0:0:0.0");
    EXPECT_EQ(AsStamp(queue, Time(1, 2, 3), &now), "timestamp 1999-12-31 1:2:3.0");
    // Without a current timestamp the day stays zero and the call still succeeds, with no record.
    EXPECT_EQ(AsStamp(queue, Time(1, 2, 3), nullptr), "timestamp 0-0-0 1:2:3.0");
    // The fraction is scaled to billionths of a second, so .25 becomes 250000000.
    EXPECT_EQ(AsStamp(queue, Chars("2024-03-01 04:05:06.25"), &now),
              "timestamp 2024-3-1 4:5:6.250000000");
    EXPECT_EQ(AsStamp(queue, Interval(D, D, 0, 0, 1, 0, 0, 0), &now), "timestamp 9-9-9 9:9:9.9");
    EXPECT_EQ(DrainStates(queue), "HY000");
}

TEST(ValueGetters, Intervals) {
    ScopedQueue queue;
    // One record serves all four calls, so what a call leaves behind is the starting point of the
    // next.
    DBCINTERVAL iv{D, S, 9, 9, 9, 9, 9, 9, 9};
    DBCVALUE text = Chars("3 04:05:06.7");
    DBCGetValueIntervalDataS(queue, &text, &iv);
    // The year and month nines are overwritten with 0, so fields absent from the text are cleared
    // too. The fraction arrives as the digit 7, not scaled as in the timestamp test.
    EXPECT_EQ(Describe(Interval(iv.start, iv.end, iv.year, iv.month, iv.day, iv.hour, iv.minute,
                                iv.second, iv.fraction)),
              "interval 4,1: 0 0 3 4 5 6 7");
    DBCVALUE null = Null();
    DBCGetValueIntervalDataS(queue, &null, &iv);
    // Null clears the qualifiers as well as the fields.
    EXPECT_EQ(iv.start, 0);
    EXPECT_EQ(iv.end, 0);
    EXPECT_EQ(iv.day, 0);
    DBCVALUE stored = Interval(Y, MO, 1, 2, 0, 0, 0, 0);
    DBCGetValueIntervalDataS(queue, &stored, &iv);
    EXPECT_EQ(iv.start, Y);
    EXPECT_EQ(iv.month, 2);
    DBCVALUE number = Int(1);
    DBCGetValueIntervalDataS(queue, &number, &iv);
    // The 2 is left from the stored interval read just before; the mismatch must not clear it.
    EXPECT_EQ(iv.month, 2) << "unchanged";
    EXPECT_EQ(DrainStates(queue), "HY000");
}

// A null value pointer or a null output is accepted quietly: success, no record, and the number
// keeps its 5. This differs from a value of null type, which sets the output to 0.
TEST(ValueGetters, MissingValueOrOutputDoesNothing) {
    ScopedQueue queue;
    std::int32_t number = 5;
    DBCVALUE v = Int(1);
    EXPECT_EQ(DBCGetValueLongDataS(queue, nullptr, &number), DBC_SUCCESS);
    EXPECT_EQ(DBCGetValueLongDataS(queue, &v, nullptr), DBC_SUCCESS);
    EXPECT_EQ(DBCGetValueDateDataS(queue, &v, nullptr), DBC_SUCCESS);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(DrainStates(queue), "");
}

}  // namespace
