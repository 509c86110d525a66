/*
 * Checks how DBCCharToIntervalS reads a text according to the start and end borders already set in
 * the interval. The borders are input and stay as they were, while the seven number fields are
 * output. They are preset to 9, so the tests can tell fields set to zero from fields left alone.
 * Texts that cannot be read clear the fields, whereas invalid border pairs and empty texts leave
 * them untouched.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/messages/messages.h"
#include "tests/support/queue_states.h"

namespace {

using ks::test::DrainStates;
using ks::test::DrainTexts;
using ks::test::ScopedQueue;

constexpr std::int16_t Y = DBC_INTERVAL_YEAR, MO = DBC_INTERVAL_MONTH, D = DBC_INTERVAL_DAY,
                       H = DBC_INTERVAL_HOUR, MI = DBC_INTERVAL_MINUTE, S = DBC_INTERVAL_SECOND;

using Fields = std::array<std::int32_t, 7>;  // year ... fraction

// Leaves out start and end, which the tests compare separately; the order must match the expected
// arrays in the tables.
Fields FieldsOf(const DBCINTERVAL& iv) {
    return {iv.year, iv.month, iv.day, iv.hour, iv.minute, iv.second, iv.fraction};
}

struct IntervalCase {
    std::int16_t start, end;
    std::string text;
    Fields fields;
    const char* states;
};

TEST(CharToInterval, ReadsTheLayoutOfTheBorders) {
    // The fraction is taken as a plain number and not scaled: ".7" gives 7 and ".456" gives 456.
    // Fields missing at the end of the text become 0. A failure also clears what was read before
    // it, so "1 99999999999999999999" does not keep its day 1.
    const IntervalCase cases[] = {
        {D, S, "3 04:05:06.7", {0, 0, 3, 4, 5, 6, 7}, ""},
        {D, S, "3 04:05:06", {0, 0, 3, 4, 5, 6, 0}, ""},
        {D, S, "3 04:05", {0, 0, 3, 4, 5, 0, 0}, ""},
        {D, S, "3 04", {0, 0, 3, 4, 0, 0, 0}, ""},
        {D, S, "3", {0, 0, 3, 0, 0, 0, 0}, ""},
        {D, MI, "3 04:05", {0, 0, 3, 4, 5, 0, 0}, ""},
        {D, H, "3 04", {0, 0, 3, 4, 0, 0, 0}, ""},
        {Y, MO, "1-11", {1, 11, 0, 0, 0, 0, 0}, ""},
        {Y, MO, "5", {5, 0, 0, 0, 0, 0, 0}, ""},
        {Y, MO, "-1-6", {-1, 6, 0, 0, 0, 0, 0}, ""},  // a sign is its number's own
        {H, MI, "1:75", {0, 0, 0, 1, 75, 0, 0}, ""},  // neither checked nor normalised
        {H, S, "1:02:03.456", {0, 0, 0, 1, 2, 3, 456}, ""},
        {MI, S, "2:03.4", {0, 0, 0, 0, 2, 3, 4}, ""},
        {S, S, "5.25", {0, 0, 0, 0, 0, 5, 25}, ""},
        {S, S, "5.", {0, 0, 0, 0, 0, 5, 0}, ""},
        {Y, Y, "  42  ", {42, 0, 0, 0, 0, 0, 0}, ""},
        {MO, MO, "+7", {0, 7, 0, 0, 0, 0, 0}, ""},
        {D, D, "2147483647", {0, 0, 2147483647, 0, 0, 0, 0}, ""},
        {H, H, "-2147483648", {0, 0, 0, -2147483648, 0, 0, 0}, ""},
        {MI, MI, "12 trailing text", {0, 0, 0, 0, 12, 0, 0}, ""},
        {D, D, "5" + std::string(300, 'x'), {0, 0, 5, 0, 0, 0, 0}, "01004"},
        {D, D, "2147483648", {0, 0, 0, 0, 0, 0, 0}, "22018"},  // beyond 32 bits
        {D, H, "1 99999999999999999999", {0, 0, 0, 0, 0, 0, 0}, "22018"},
        {H, H, "x", {0, 0, 0, 0, 0, 0, 0}, "22018"},
        {H, H, "- 5", {0, 0, 0, 0, 0, 0, 0}, "22018"},
        {7, 7, "5", {0, 0, 0, 0, 0, 0, 0}, "22018"},  // no layout for these borders
    };
    for (const IntervalCase& c : cases) {
        ScopedQueue queue;
        // The 9s make sure that the zeros expected in the table were really written.
        DBCINTERVAL iv{c.start, c.end, 9, 9, 9, 9, 9, 9, 9};
        DBCCharToIntervalS(queue, &iv, c.text.data(), static_cast<DBCLEN>(c.text.size()));
        EXPECT_EQ(FieldsOf(iv), c.fields) << c.text;
        EXPECT_EQ(iv.start, c.start);
        EXPECT_EQ(iv.end, c.end);
        EXPECT_EQ(DrainStates(queue), c.states) << c.start << "," << c.end << " " << c.text;
    }
}

TEST(CharToInterval, RejectsInvalidBordersAndEmptyTexts) {
    // The message is part of the case because these rejections share the state 22018 and differ
    // only in their text.
    struct Rejected {
        std::int16_t start, end;
        const char* text;
        const char* message;
    };
    const Rejected cases[] = {
        {MI, H, "1:30", DBCMSG_INVALID_INTERVAL_FIELDS_S},  // start below end
        {MO, D, "1 2", DBCMSG_INVALID_INTERVAL_FIELDS_S},   // year-month with day-time
        {Y, H, "1", DBCMSG_INVALID_INTERVAL_FIELDS_S},
        {0, 1, "1", DBCMSG_INVALID_INTERVAL_FIELDS_S},
        {1, 0, "1", DBCMSG_INVALID_INTERVAL_FIELDS_S},
        {D, D, "", DBCMSG_NO_INTERVAL_LITERAL_S},
        {D, D, "    ", DBCMSG_NO_INTERVAL_LITERAL_S},
        {MI, H, "", DBCMSG_NO_INTERVAL_LITERAL_S},  // the empty text is found first
    };
    for (const Rejected& c : cases) {
        ScopedQueue queue;
        DBCINTERVAL iv{c.start, c.end, 9, 9, 9, 9, 9, 9, 9};
        EXPECT_EQ(DBCCharToIntervalS(queue, &iv, c.text, DBC_NTS), DBC_ERROR);
        EXPECT_EQ(FieldsOf(iv), (Fields{9, 9, 9, 9, 9, 9, 9})) << "fields untouched";
        auto records = ks::test::DrainQueue(queue);
        // Stops the test here if the count is wrong, since records[0] is read next.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].state, "22018");
        EXPECT_EQ(records[0].text, c.message) << c.start << "," << c.end << " " << c.text;
    }
}

}  // namespace
