/*
 * Converts text to dates, times and timestamps and checks both the record and the SQLSTATEs each
 * text leaves. The table tests hand their cases to CheckAll, which gives each one a fresh queue
 * and a prefilled record and compares the result as Show writes it. In these tables a text that
 * can't be read gives an all-zero record and 22018, while 01004 marks a part of the text that was
 * lost. Two further tests cover what a table can't: today's date for a time alone, and the message
 * texts.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/base/platform/process/localdate.h"
#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/messages/messages.h"
#include "tests/support/queue_states.h"

namespace {

using ks::test::DrainStates;
using ks::test::DrainTexts;
using ks::test::ScopedQueue;

// Numbers are written without leading zeros, so the expected texts read "2024-2-1" where the input
// has "2024-02-01".
std::string Show(const DBCDATE& d) {
    return std::to_string(d.year) + "-" + std::to_string(d.month) + "-" + std::to_string(d.day);
}
std::string Show(const DBCTIME& t) {
    return std::to_string(t.hour) + ":" + std::to_string(t.minute) + ":" + std::to_string(t.second);
}
// The fraction is a plain count of nanoseconds, not decimal digits: half a second shows as
// ".500000000" and a single nanosecond as ".1".
std::string Show(const DBCTIMESTAMP& ts) {
    return Show(DBCDATE{ts.year, ts.month, ts.day}) + " " +
           Show(DBCTIME{ts.hour, ts.minute, ts.second}) + "." + std::to_string(ts.fraction);
}

// An empty `states` means that the conversion must report nothing at all.
struct DateTimeCase {
    std::string text;
    const char* expected;  // as Show writes it
    const char* states;
};

// Nineteen characters up to the seconds, the point and ten digits make 30, which all three
// conversions refuse. The limit is on length, not digits: with a shorter date, "2024-2-1", ten
// digits are accepted.
const std::string k30Characters = "2024-02-01 10:11:12.1234567890";

// Converts each case's text into a record that starts as `initial`.
template <typename Record, std::size_t N>
void CheckAll(const DateTimeCase (&cases)[N], Record initial,
              DBCRETURN (*convert)(DBCHANDLE, Record*, const KSTCHAR_T*, DBCLEN)) {
    for (const DateTimeCase& c : cases) {
        ScopedQueue queue;
        // The callers start from sevens, so the zeros expected after a failure prove that the
        // record was cleared and not just left alone.
        Record record = initial;
        // The length is passed explicitly, and the return code is not looked at: the record and
        // the states decide.
        convert(queue, &record, c.text.data(), static_cast<DBCLEN>(c.text.size()));
        EXPECT_EQ(Show(record), c.expected) << c.text;
        EXPECT_EQ(DrainStates(queue), c.states) << c.text;
    }
}

TEST(CharToDate, ReadsDatesAndTheDateOfTimestamps) {
    // A warning depends on whether the dropped time is other than zero: 10:00:00 gives 01004 and
    // 00:00:00.000 gives none, but a 1 in the tenth decimal is enough. Forty trailing blanks do no
    // harm, though the text is then 50 characters long.
    const DateTimeCase cases[] = {
        {"2024-02-30", "2024-2-30", ""},  // no range check
        {"2024-13-45", "2024-13-45", ""},
        {"2024-02-01 10:00:00", "2024-2-1", "01004"},
        {"2024-02-01 00:00:00", "2024-2-1", ""},
        {"2024-02-01 00:00:00.000", "2024-2-1", ""},
        {"2024-2-1 00:00:00.0000000001", "2024-2-1", "01004"},
        {"2024-02-01 00:00:00.5", "2024-2-1", "01004"},
        {"2024-02-01 10:11", "2024-2-1", ""},  // nothing read after the date
        {"1999- 1- 5", "1999-1-5", ""},        // fields padded with blanks
        {" 2024-2-1", "2024-2-1", ""},
        {"-200-01-01", "-200-1-1", ""},
        {"2024-02-01" + std::string(40, ' '), "2024-2-1", ""},
        {"12345-01-01", "0-0-0", "22018"},
        {"2024/01/01", "0-0-0", "22018"},
        {"2024-1", "0-0-0", "22018"},
        {"2024-+1-01", "0-0-0", "22018"},
        {"10:11:12", "0-0-0", "22018"},
        {"", "0-0-0", "22018"},
        {k30Characters, "0-0-0", "22018"},
    };
    CheckAll(cases, DBCDATE{7, 7, 7}, DBCCharToDateS);
}

TEST(CharToTime, ReadsTimesAndTheTimeOfTimestamps) {
    // The fraction matters only behind a date: ".5" in a timestamp gives 01004, ".000" does not,
    // and "10:11:12.987" passes silently. Hours and minutes are not checked for range.
    const DateTimeCase cases[] = {
        {"2024-02-01 10:11:12.5", "10:11:12", "01004"},
        {"2024-02-01 10:11:12.000", "10:11:12", ""},
        {"2024-02-01 10:11:12", "10:11:12", ""},
        {"10:11:12", "10:11:12", ""},
        {"10:11:12.987", "10:11:12", ""},  // a time's fraction is ignored
        {" 9: 5: 3", "9:5:3", ""},
        {"25:61:61", "25:61:61", ""},
        {"10:11", "0:0:0", "22018"},
        {"2024-02-01", "0:0:0", "22018"},
        {"", "0:0:0", "22018"},
        {k30Characters, "0:0:0", "22018"},
    };
    CheckAll(cases, DBCTIME{7, 7, 7}, DBCCharToTimeS);
}

TEST(CharToTimestamp, FractionsCountNanoseconds) {
    // Digits are filled up to nine on the right, so ".10" is 100000000. A tenth digit is dropped
    // without a warning. An incomplete time, as in "10:11", leaves the date with a time of zero.
    const DateTimeCase cases[] = {
        {"2024-02-01 10:11:12.5", "2024-2-1 10:11:12.500000000", ""},
        {"2024-02-01 10:11:12.10", "2024-2-1 10:11:12.100000000", ""},
        {"2024-02-01 10:11:12.000000001", "2024-2-1 10:11:12.1", ""},
        {"2024-02-01 10:11:12.123456789", "2024-2-1 10:11:12.123456789", ""},
        {"2024-2-1 10:11:12.1234567891", "2024-2-1 10:11:12.123456789", ""},
        {"2024-02-01 10:11:12", "2024-2-1 10:11:12.0", ""},
        {"2024-02-01 10:11:12.", "2024-2-1 10:11:12.0", ""},
        {"2024-02-01", "2024-2-1 0:0:0.0", ""},
        {"2024-02-01 10:11", "2024-2-1 0:0:0.0", ""},
        {"x2024-02-01", "0-0-0 0:0:0.0", "22018"},
        {"", "0-0-0 0:0:0.0", "22018"},
        {k30Characters, "0-0-0 0:0:0.0", "22018"},
    };
    CheckAll(cases, DBCTIMESTAMP{7, 7, 7, 7, 7, 7, 7}, DBCCharToTimestampS);
}

TEST(CharToTimestamp, ATimeAloneGetsTodaysDate) {
    // The day is read before and after the conversion, as midnight may pass in between; either
    // date is accepted below.
    ks::os::LocalDate before = ks::os::Today();
    ScopedQueue queue;
    DBCTIMESTAMP ts{};
    EXPECT_EQ(DBCCharToTimestampS(queue, &ts, "10:11:12", DBC_NTS), DBC_SUCCESS);
    ks::os::LocalDate after = ks::os::Today();
    EXPECT_EQ(Show(DBCTIME{ts.hour, ts.minute, ts.second}), "10:11:12");
    EXPECT_EQ(ts.fraction, 0u);
    std::string date = Show(DBCDATE{ts.year, ts.month, ts.day});
    EXPECT_TRUE(
        date == Show(DBCDATE{static_cast<std::int16_t>(before.year), before.month, before.day}) ||
        date == Show(DBCDATE{static_cast<std::int16_t>(after.year), after.month, after.day}))
        << date;
    // Does not rest on Today(), so an error shared by it and the conversion would still show.
    EXPECT_GE(ts.year, 2024);
}

TEST(CharToDateTime, FailuresCarryTheirCatalogTexts) {
    ScopedQueue queue;
    DBCDATE d;
    DBCTIME t;
    DBCTIMESTAMP ts;
    DBCCharToDateS(queue, &d, "x", DBC_NTS);
    DBCCharToTimeS(queue, &t, "x", DBC_NTS);
    DBCCharToTimestampS(queue, &ts, "x", DBC_NTS);
    // All three failures gather in one queue, so the texts must come in the order of the calls.
    // Each conversion has a text of its own, though the tables show the same state for them.
    EXPECT_EQ(DrainTexts(queue), (std::vector<std::string>{DBCMSG_NO_DATE_TIMESTAMP_LITERAL_S,
                                                           DBCMSG_NO_TIME_TIMESTAMP_LITERAL_S,
                                                           DBCMSG_NO_DATETIME_LITERAL_S}));
}

}  // namespace
