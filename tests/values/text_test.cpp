/*
 * Checks the text that DBCGetValueTextDataS writes for each kind of value, and what happens when
 * it does not fit or does not exist. Render makes the call with a queue of its own, watches the
 * byte after the buffer, and hands back the text together with the states. The last test calls the
 * function directly, because it needs the return code and the untouched buffer.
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

// The scale sets the digits after the seconds of an interval; integers, doubles, decimals and
// timestamps here ignore it.
struct TextCase {
    DBCVALUE value;
    int scale;
    const char* text;
};

std::string Render(const DBCVALUE* value, int scale, DBCLEN capacity, std::string* states) {
    ScopedQueue queue;
    // One byte more than the capacity is allocated as a guard, and the "#" filling shows which
    // bytes were written.
    std::string buffer(static_cast<std::size_t>(capacity) + 1, '#');
    DBCGetValueTextDataS(queue, value, buffer.data(), capacity, scale);
    *states = DrainStates(queue);
    // An EXPECT is needed here, as an ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(buffer.back(), '#') << "nothing beyond the capacity";
    // Without a NUL, find gives npos and the whole buffer comes back, guard included.
    return buffer.substr(0, buffer.find('\0'));
}

TEST(ValueText, RendersEveryType) {
    static const char kBytes[] = "\x00\xAB\x0F";
    // The fraction is padded on the left to the scale: 5 gives ".05" at scale 2 and ".005" at
    // scale 3. A negative interval has one sign in front, even when its leading field is zero.
    const TextCase cases[] = {
        {Null(), 0, ""},
        {Int(-2147483647 - 1), 0, "-2147483648"},
        {Int(42), 3, "42"},
        {Dbl(1234567.0), 0, "1.23457E+06"},
        {Dec(999999999999999999, 0), 0, "999999999999999999"},
        {Dec(-999999999999999999, 2), 0, "-9999999999999999.99"},
        {Dec(1, 18), 0, "0.000000000000000001"},
        {Dec(-5, 3), 0, "-0.005"},
        {Dec(std::numeric_limits<std::int64_t>::min(), 0), 0, "-9223372036854775808"},
        {Dbl(0.5), 6, "0.5"},
        {Dbl(-0.0001), 0, "-0.0001"},
        {Dbl(1e-5), 0, "1E-05"},
        {Dbl(100000), 0, "100000"},
        {Chars("abc  "), 0, "abc  "},
        {Chars("abcdef", 2), 0, "ab"},
        {Bytes(kBytes, 3), 0, "00AB0F"},
        {Date(2024, 3, 1), 0, "2024-03-01"},
        {Date(-5, 1, 2), 0, "-0005-01-02"},
        {Time(9, 5, 0), 0, "09:05:00"},
        {Stamp(2024, 3, 1, 9, 5, 7, 500000000), 6, "2024-03-01 09:05:07"},
        {Bool(-1), 0, "TRUE"},
        {Bool(0), 0, "FALSE"},
        {Bool(100), 0, "UNKNOWN"},
        {Bool(7), 0, "UNKNOWN"},
        {Interval(Y, Y, 5, 0, 0, 0, 0, 0), 0, "5"},
        {Interval(Y, MO, 1, 2, 0, 0, 0, 0), 0, "1-02"},
        {Interval(Y, MO, -1, -2, 0, 0, 0, 0), 0, "-1-02"},
        {Interval(MO, MO, 0, -14, 0, 0, 0, 0), 0, "-14"},
        {Interval(D, D, 0, 0, 3, 0, 0, 0), 0, "3"},
        {Interval(D, H, 0, 0, -1, -2, 0, 0), 0, "-1 02"},
        {Interval(D, MI, 0, 0, 1, 2, 3, 0), 0, "1 02:03"},
        {Interval(D, S, 0, 0, 1, 2, 3, 4, 5), 0, "1 02:03:04"},
        {Interval(D, S, 0, 0, 1, 2, 3, 4, 5), 2, "1 02:03:04.05"},
        {Interval(H, H, 0, 0, 0, 100, 0, 0), 0, "100"},
        {Interval(H, MI, 0, 0, 0, 26, 5, 0), 0, "26:05"},
        {Interval(H, S, 0, 0, 0, 1, 2, 3, 5), 3, "1:02:03.005"},
        {Interval(H, S, 0, 0, 0, 0, 0, -3, -5), 3, "-0:00:03.005"},
        {Interval(MI, MI, 0, 0, 0, 0, 7, 0), 0, "7"},
        {Interval(MI, S, 0, 0, 0, 0, 7, 8, 9), 1, "7:08.9"},
        {Interval(S, S, 0, 0, 0, 0, 0, 8, 9), 0, "8"},
        {Interval(S, S, 0, 0, 0, 0, 0, 8, 123456), 6, "8.123456"},
        {Interval(S, S, 0, 0, 0, 0, 0, -2147483647 - 1, 0), 0, "-2147483648"},
        {Interval(D, S, 0, 0, 1, 2, 3, 4, 5), -2, "1 02:03:04"},
        {Interval(MO, D, 0, 1, 1, 0, 0, 0), 0, ""},  // no text for invalid borders
    };
    for (const TextCase& c : cases) {
        std::string states;
        EXPECT_EQ(Render(&c.value, c.scale, 64, &states), c.text) << Describe(c.value);
        EXPECT_EQ(states, "") << Describe(c.value);
    }
}

TEST(ValueText, CutsWhatDoesNotFitWithAWarning) {
    std::string states;
    DBCVALUE number = Int(123456);
    // The capacity includes the NUL, so 4 leaves room for three digits.
    EXPECT_EQ(Render(&number, 0, 4, &states), "123");
    EXPECT_EQ(states, "01004");
    DBCVALUE stamp = Stamp(2024, 3, 1, 9, 5, 7);
    EXPECT_EQ(Render(&stamp, 0, 11, &states), "2024-03-01");
    EXPECT_EQ(states, "01004");
    static const char kBytes[] = "\x01\x02";
    DBCVALUE bytes = Bytes(kBytes, 2);
    // Three characters would fit, but bytes are cut only between pairs of hex digits, so "01" and
    // not "010".
    EXPECT_EQ(Render(&bytes, 0, 4, &states), "01");
    EXPECT_EQ(states, "01004");
    DBCVALUE null = Null();
    // With capacity 0 the buffer is just the guard byte, hence the "#".
    EXPECT_EQ(Render(&null, 0, 0, &states), "#") << "nothing written";
    EXPECT_EQ(states, "01004") << "a buffer without room for the NUL";
}

TEST(ValueText, NoValueIsAnEmptyText) {
    std::string states;
    EXPECT_EQ(Render(nullptr, 0, 8, &states), "");
    EXPECT_EQ(states, "");
}

TEST(ValueText, TypesWithoutTextAreMismatchesAndLeaveTheBuffer) {
    for (int type : {8, 9, DBC_VALUE_NO_DATA, 42}) {
        ScopedQueue queue;
        DBCVALUE v = OfType(type);
        // The known content shows that a refused type does not even write a NUL.
        char buffer[8] = "keep";
        EXPECT_EQ(DBCGetValueTextDataS(queue, &v, buffer, sizeof buffer, 0), DBC_ERROR);
        EXPECT_STREQ(buffer, "keep");
        EXPECT_EQ(DrainTexts(queue), std::vector<std::string>{DBCMSG_TYPE_MISMATCH_S});
    }
}

}  // namespace
