// One row per scalar function and edge: null and undefined arguments, range
// errors, clamped positions and counts, capped result lengths.
#include <climits>
#include <string>
#include <vector>

#include "lib/base/memory/heap.h"
#include "lib/sqloperators/scalarfn.h"
#include "tests/operators/operators_fixture.h"
#include "tests/values/value_builders.h"

namespace {

using namespace ks::test;
using namespace ks::sql;

// One table row. The code, selector and arguments go into Function, and the two texts are compared
// with what Describe and States give afterwards. The tables fill rows by brace order, so moving a
// field here would change the meaning of every row.
struct FunctionCase {
    int code;
    // Functions without a selector are given 0. Zero is also tested as a selector in its own
    // right: TIMESTAMPADD then returns its timestamp unchanged, and CONVERT gives NULL.
    int selector;  // interval of TIMESTAMPADD/DIFF, target of CONVERT
    // Check passes pointers to these elements, so the vector must stay alive and unchanged during
    // the call.
    std::vector<DBCVALUE> args;
    // The text "100" stands for a result without a value. It appears after an error and also when
    // an argument has no data, so only the states field tells the two apart.
    const char* expected;  // Describe() of the result
    // An empty string means the call must not report any state, even where the result is "100".
    const char* states;
};

// The execution's timestamp: 2024-03-15 10:20:30.5, a Friday.
const DBCTIMESTAMP kNow{2024, 3, 15, 10, 20, 30, 500000000};

// Used where a result gets too long although each input is accepted. INSERT joins 300 and 65300
// characters to 65600, and REPLACE turns 300 single characters into 300 * 300 = 90000.
const std::string kLongA(300, 'a');
const std::string kLongB(300, 'b');

// Adds a heap to the queue that the base fixture provides, since Function needs both. Each test
// gets a new heap, but the rows of one table share it.
class ScalarFunctionTest : public QueueTest {
  protected:
    // The base fixture is set up first and torn down last, so the queue exists for the whole life
    // of the heap.
    void SetUp() override {
        QueueTest::SetUp();
        heap_ = ks_hpcreate(4096);
    }
    // Texts built with heap_ must not be read after this point, so results stay local to the test
    // bodies.
    void TearDown() override {
        ks_hpdestroy(heap_);
        QueueTest::TearDown();
    }

    // Runs one row and compares both the value and the reported states. It uses EXPECT, so a
    // failing row does not keep the rows after it from running.
    void Check(const FunctionCase& c) {
        // Function takes pointers to its arguments. They point into c.args, which is constant
        // here, so they stay valid until the call returns.
        std::vector<const DBCVALUE*> args;
        for (const DBCVALUE& v : c.args) {
            args.push_back(&v);
        }
        DBCVALUE result{};
        // A function that returned without setting the type would leave an integer behind, and a
        // row that expects NULL or "100" would then fail.
        result.type = DBC_VALUE_INTEGER;  // must not survive
        Function(queue_, heap_, c.code, &kNow, c.selector, args, &result);
        // The rows of a table share one source line for failures, so the message has to identify
        // the row. LEFT of 'abc' and 2 is labelled with its code and then "(char 'abc', int 2, )".
        std::string what = "function " + std::to_string(c.code) + " (";
        for (const DBCVALUE& v : c.args) {
            what += Describe(v) + ", ";
        }
        // The text includes the type, so "int 2" and "double 2" are different results.
        EXPECT_EQ(Describe(result), c.expected) << what << ")";
        // Rows that expect no state come after rows that expect HY000 in the same table, so this
        // check relies on States() not repeating what an earlier row reported.
        EXPECT_EQ(States(), c.states) << what << ")";
    }

    // The order of rows should not matter: each gets a new result, while the queue and the heap
    // are shared.
    void CheckAll(const std::vector<FunctionCase>& cases) {
        for (const FunctionCase& c : cases) {
            Check(c);
        }
    }

    // Valid only between SetUp and TearDown.
    KSHEAP heap_ = nullptr;
};

// The current date and time come from kNow and not from the system clock, which makes the expected
// texts constant. The time functions drop the half second, while the timestamp functions keep it.
// A text such as '2024-02-10' is accepted as a date, but an integer is an error with HY000. A null
// gives NULL, and an argument without data passes through with no state.
TEST_F(ScalarFunctionTest, DatesAndTimes) {
    // Days of the week run from 1 for Sunday to 7 for Saturday, so Monday 1900-01-01 gives 2. Week
    // 1 starts on 1 January whatever the weekday, and each Sunday after that starts a new week.
    // 2023 began on a Sunday, so 7 January is still in week 1 and 8 January opens week 2. 2024
    // began on a Monday, so its week 2 opens on 7 January already.
    CheckAll({
        {kFnCurrentDate, 0, {}, "date 2024-3-15", ""},
        {kFnCurDate, 0, {}, "date 2024-3-15", ""},
        {kFnCurrentTime, 0, {Int(3)}, "time 10:20:30", ""},
        {kFnCurTime, 0, {}, "time 10:20:30", ""},
        {kFnCurrentTimestamp, 0, {}, "timestamp 2024-3-15 10:20:30.500000000", ""},
        {kFnNow, 0, {}, "timestamp 2024-3-15 10:20:30.500000000", ""},
        {kFnDayName, 0, {Date(2024, 3, 17)}, "char 'Sunday'", ""},
        {kFnDayName, 0, {Date(2024, 3, 16)}, "char 'Saturday'", ""},
        {kFnDayName, 0, {Null()}, "NULL", ""},
        {kFnDayOfMonth, 0, {Date(2024, 2, 29)}, "int 29", ""},
        {kFnDayOfMonth, 0, {Chars("2024-02-10")}, "int 10", ""},
        {kFnDayOfMonth, 0, {Int(5)}, "100", "HY000"},
        {kFnDayOfWeek, 0, {Date(2024, 3, 17)}, "int 1", ""},
        {kFnDayOfWeek, 0, {Date(2024, 3, 16)}, "int 7", ""},
        {kFnDayOfWeek, 0, {Date(1900, 1, 1)}, "int 2", ""},
        {kFnDayOfWeek, 0, {NoData()}, "100", ""},
        {kFnDayOfYear, 0, {Date(2024, 12, 31)}, "int 366", ""},
        {kFnDayOfYear, 0, {Date(2023, 12, 31)}, "int 365", ""},
        {kFnMonth, 0, {Stamp(2024, 7, 1, 1, 2, 3)}, "int 7", ""},
        {kFnMonthName, 0, {Date(2024, 12, 1)}, "char 'December'", ""},
        {kFnQuarter, 0, {Date(2024, 4, 1)}, "int 2", ""},
        {kFnQuarter, 0, {Date(2024, 12, 31)}, "int 4", ""},
        {kFnWeek, 0, {Date(2024, 1, 1)}, "int 1", ""},
        {kFnWeek, 0, {Date(2023, 1, 7)}, "int 1", ""},
        {kFnWeek, 0, {Date(2023, 1, 8)}, "int 2", ""},
        {kFnWeek, 0, {Date(2024, 1, 7)}, "int 2", ""},
        {kFnYear, 0, {Date(2024, 3, 1)}, "int 2024", ""},
        {kFnYear, 0, {Null()}, "NULL", ""},
        {kFnHour, 0, {Time(23, 59, 58)}, "int 23", ""},
        {kFnMinute, 0, {Time(23, 59, 58)}, "int 59", ""},
        {kFnSecond, 0, {Stamp(2024, 1, 1, 1, 2, 3)}, "int 3", ""},
        {kFnHour, 0, {Null()}, "NULL", ""},
    });
}

// A day that the target month lacks runs over into the next month and is not cut to the month's
// end. 31 January 2001 plus one month is 31 February, three days past the 28th, hence 3 March. 29
// February 2024 minus one year becomes 1 March 2023. Month 11 plus a quarter is month 14, which is
// February of the next year.
TEST_F(ScalarFunctionTest, TimestampAddNormalisesTheCalendar) {
    // 2001 is not a leap year, so the overflow from February is three days; in a leap year it
    // would be two.
    DBCVALUE jan31 = Stamp(2001, 1, 31, 0, 0, 0);
    // The same moment as kNow, passed as an argument. Its half second lets one step of 600000000
    // nanoseconds cross a second boundary in either direction.
    DBCVALUE now = Stamp(2024, 3, 15, 10, 20, 30, 500000000);
    // Adding 600000000 to 500000000 gives 1100000000, so one second is carried and 100000000
    // remains. Subtracting gives -100000000, so a second is borrowed and 900000000 remains. 14
    // hours after 10:20 is hour 24, which becomes 0:20 of the next day. A date counts from
    // midnight. A null amount or a null timestamp gives NULL, and a year of 2024 + 40000 is out of
    // range and reports HY000.
    CheckAll({
        {kFnTimestampAdd, kTsiMonth, {Int(1), jan31}, "timestamp 2001-3-3 0:0:0.0", ""},
        {kFnTimestampAdd,
         kTsiWeek,
         {Int(1), Stamp(2024, 12, 30, 0, 0, 0)},
         "timestamp 2025-1-6 0:0:0.0",
         ""},
        {kFnTimestampAdd,
         kTsiQuarter,
         {Int(1), Stamp(2024, 11, 15, 0, 0, 0)},
         "timestamp 2025-2-15 0:0:0.0",
         ""},
        {kFnTimestampAdd,
         kTsiYear,
         {Int(-1), Stamp(2024, 2, 29, 0, 0, 0)},
         "timestamp 2023-3-1 0:0:0.0",
         ""},
        {kFnTimestampAdd,
         kTsiSecond,
         {Int(86400), now},
         "timestamp 2024-3-16 10:20:30.500000000",
         ""},
        {kFnTimestampAdd, kTsiMinute, {Int(-21), now}, "timestamp 2024-3-15 9:59:30.500000000", ""},
        {kFnTimestampAdd, kTsiHour, {Int(14), now}, "timestamp 2024-3-16 0:20:30.500000000", ""},
        {kFnTimestampAdd, kTsiDay, {Int(1), Date(2024, 2, 28)}, "timestamp 2024-2-29 0:0:0.0", ""},
        // Fractions carry into the seconds, both ways.
        {kFnTimestampAdd,
         kTsiFracSecond,
         {Int(600000000), now},
         "timestamp 2024-3-15 10:20:31.100000000",
         ""},
        {kFnTimestampAdd,
         kTsiFracSecond,
         {Int(-600000000), now},
         "timestamp 2024-3-15 10:20:29.900000000",
         ""},
        {kFnTimestampAdd, kTsiYear, {Int(40000), now}, "100", "HY000"},
        {kFnTimestampAdd, kTsiDay, {Null(), now}, "NULL", ""},
        {kFnTimestampAdd, kTsiDay, {Int(1), Null()}, "NULL", ""},
        {kFnTimestampAdd, 0, {Int(1), now}, "timestamp 2024-3-15 10:20:30.500000000", ""},
        // A time takes the execution's date.
        {kFnTimestampAdd, kTsiHour, {Int(1), Time(1, 0, 0)}, "timestamp 2024-3-15 2:0:0.0", ""},
    });
}

// The first argument is subtracted from the second, so a later first date gives a negative count.
// Periods have fixed lengths and do not follow the calendar: the 365 days from 1 January to 31
// December 2024 already count as one year and as four quarters. From 1 March back to 1 January
// 2024 is 29 + 31 = 60 days, hence -60.
TEST_F(ScalarFunctionTest, TimestampDiffCountsWholePeriodsTowardZero) {
    DBCVALUE a = Stamp(2024, 3, 15, 10, 20, 30, 500000000);
    // Only 0.6 seconds after a, but in the next whole second. Counted in seconds the difference is
    // 31 - 30 = 1, as the fractions are left out; counted in nanoseconds it is 600000000.
    DBCVALUE b = Stamp(2024, 3, 15, 10, 20, 31, 100000000);
    // The result is a 32-bit integer, which limits the distance. Two seconds are 2000000000
    // nanoseconds and still fit below 2147483647, while three seconds do not and report HY000.
    // Seconds between the years 1 and 9999 exceed the limit as well.
    CheckAll({
        {kFnTimestampDiff, kTsiMonth, {Date(2024, 1, 1), Date(2024, 3, 1)}, "int 2", ""},
        {kFnTimestampDiff, kTsiDay, {Date(2024, 3, 1), Date(2024, 1, 1)}, "int -60", ""},
        {kFnTimestampDiff, kTsiYear, {Date(2023, 1, 1), Date(2024, 1, 1)}, "int 1", ""},
        {kFnTimestampDiff, kTsiYear, {Date(2024, 1, 1), Date(2024, 12, 31)}, "int 1", ""},
        {kFnTimestampDiff, kTsiHour, {b, a}, "int 0", ""},
        {kFnTimestampDiff, kTsiSecond, {a, b}, "int 1", ""},
        {kFnTimestampDiff, kTsiWeek, {Date(2024, 1, 1), Date(2024, 1, 15)}, "int 2", ""},
        {kFnTimestampDiff, kTsiQuarter, {Date(2024, 1, 1), Date(2024, 12, 31)}, "int 4", ""},
        // The whole difference in nanoseconds, fractions included.
        {kFnTimestampDiff, kTsiFracSecond, {a, b}, "int 600000000", ""},
        {kFnTimestampDiff, kTsiFracSecond, {b, a}, "int -600000000", ""},
        {kFnTimestampDiff,
         kTsiFracSecond,
         {Stamp(2024, 1, 1, 0, 0, 0), Stamp(2024, 1, 1, 0, 0, 2)},
         "int 2000000000",
         ""},
        {kFnTimestampDiff,
         kTsiFracSecond,
         {Stamp(2024, 1, 1, 0, 0, 0), Stamp(2024, 1, 1, 0, 0, 3)},
         "100",
         "HY000"},
        {kFnTimestampDiff, kTsiSecond, {Date(1, 1, 1), Date(9999, 12, 31)}, "100", "HY000"},
        {kFnTimestampDiff, kTsiDay, {Null(), a}, "NULL", ""},
        {kFnTimestampDiff, kTsiDay, {a, NoData()}, "100", ""},
    });
}

// Null is treated differently by functions that look alike: BIT_LENGTH and CHAR_LENGTH give 0,
// LENGTH and OCTET_LENGTH give NULL. LENGTH leaves out trailing blanks, so 'ab' with two blanks
// has length 2 but CHAR_LENGTH 4. Merging these functions would break one of the pairs.
TEST_F(ScalarFunctionTest, StringLengthsAndCodes) {
    // ASCII reads the character as unsigned, so 0xE4 gives 228 and not a negative number. A text
    // of blanks has no first character, just like an empty one, and gives no value. CHAR keeps
    // only the low byte: 321 - 256 and -191 + 256 are both 65, the letter A.
    CheckAll({
        {kFnAscii, 0, {Chars("A")}, "int 65", ""},
        {kFnAscii, 0, {Chars("\xE4")}, "int 228", ""},
        {kFnAscii, 0, {Chars("")}, "100", ""},
        {kFnAscii, 0, {Chars("   ")}, "100", ""},
        {kFnAscii, 0, {Null()}, "NULL", ""},
        {kFnAscii, 0, {Int(5)}, "100", ""},
        {kFnBitLength, 0, {Chars("abc")}, "int 24", ""},
        {kFnBitLength, 0, {Null()}, "int 0", ""},
        {kFnCharLength, 0, {Chars("ab  ")}, "int 4", ""},
        {kFnCharLength, 0, {Null()}, "int 0", ""},
        {kFnCharLength, 0, {NoData()}, "100", ""},
        {kFnLength, 0, {Chars("ab  ")}, "int 2", ""},
        {kFnLength, 0, {Null()}, "NULL", ""},
        {kFnOctetLength, 0, {Chars("abc")}, "int 3", ""},
        {kFnOctetLength, 0, {Null()}, "NULL", ""},
        {kFnChar, 0, {Int(65)}, "char 'A'", ""},
        {kFnChar, 0, {Int(321)}, "char 'A'", ""},
        {kFnChar, 0, {Int(-191)}, "char 'A'", ""},
        {kFnChar, 0, {Null()}, "NULL", ""},
    });
}

// INSERT counts positions from 1 and removes only the part of the range that lies in the text.
// Position 0 with count 2 covers positions 0 and 1, so just the 'a' goes and 'Xbc' remains.
// Position -5 with count 2 ends before the text and removes nothing. A position past the end
// appends, and a negative count removes nothing. The limit on length applies to the result:
// SPACE(65535) is already too long.
TEST_F(ScalarFunctionTest, StringsBuiltAndCut) {
    // SUBSTRING cuts its range in the same way: start -1 with count 5 covers -1 to 3 and returns
    // all of 'abc'. Start 2 with count INT_MAX must return 'bc', so the end of the range may not
    // be computed in a wrapping 32-bit sum. REPEAT checks the product and not the count, because
    // an empty text repeated INT_MAX times is simply empty, while 2 * 40000 = 80000 characters are
    // an error. Upper and lower case also map 0xE4 and 0xC4 to each other.
    CheckAll({
        {kFnConcat, 0, {Chars("ab"), Chars("cd")}, "char 'abcd'", ""},
        {kFnConcat, 0, {Chars(""), Chars("")}, "char ''", ""},
        {kFnConcat, 0, {Null(), Chars("a")}, "NULL", ""},
        {kFnConcat, 0, {Chars("a"), Null()}, "NULL", ""},
        {kFnConcat, 0, {Chars("a"), Int(1)}, "100", ""},
        {kFnInsert, 0, {Chars("abcdef"), Int(2), Int(3), Chars("XY")}, "char 'aXYef'", ""},
        {kFnInsert, 0, {Chars("abc"), Int(1), Int(0), Chars("X")}, "char 'Xabc'", ""},
        {kFnInsert, 0, {Chars("abc"), Int(4), Int(5), Chars("X")}, "char 'abcX'", ""},
        {kFnInsert, 0, {Chars("abc"), Int(10), Int(1), Chars("X")}, "char 'abcX'", ""},
        {kFnInsert, 0, {Chars("abc"), Int(0), Int(2), Chars("X")}, "char 'Xbc'", ""},
        {kFnInsert, 0, {Chars("abc"), Int(-5), Int(2), Chars("X")}, "char 'Xabc'", ""},
        {kFnInsert, 0, {Chars("abc"), Int(2), Int(-1), Chars("X")}, "char 'aXbc'", ""},
        {kFnInsert, 0, {Chars("abc"), Int(INT_MIN), Int(INT_MAX), Chars("X")}, "char 'Xabc'", ""},
        {kFnInsert, 0, {Null(), Int(1), Int(1), Chars("X")}, "NULL", ""},
        {kFnInsert, 0, {Chars("a"), Null(), Int(1), Chars("X")}, "NULL", ""},
        {kFnInsert,
         0,
         {Chars(kLongA), Int(1), Int(0), Chars(std::string(65300, 'x'))},
         "100",
         "HY000"},
        {kFnLcase, 0, {Chars("AbC\xC4")}, "char 'abc\xE4'", ""},
        {kFnUcase, 0, {Chars("abc\xE4")}, "char 'ABC\xC4'", ""},
        {kFnUcase, 0, {Null()}, "NULL", ""},
        {kFnLeft, 0, {Chars("abc"), Int(2)}, "char 'ab'", ""},
        {kFnLeft, 0, {Chars("abc"), Int(5)}, "char 'abc'", ""},
        {kFnLeft, 0, {Chars("abc"), Int(0)}, "char ''", ""},
        {kFnLeft, 0, {Chars("abc"), Int(-1)}, "char ''", ""},
        {kFnLeft, 0, {Chars("abc"), Null()}, "NULL", ""},
        {kFnLeft, 0, {Chars("abc"), Dbl(2147483648.0)}, "100", "HY000"},
        {kFnLeft, 0, {NoData(), Int(1)}, "100", ""},
        {kFnRight, 0, {Chars("abc"), Int(2)}, "char 'bc'", ""},
        {kFnRight, 0, {Chars("abc"), Int(9)}, "char 'abc'", ""},
        {kFnRight, 0, {Chars("abc"), Int(INT_MIN)}, "char ''", ""},
        {kFnLtrim, 0, {Chars("  \tab ")}, "char 'ab '", ""},
        {kFnRtrim, 0, {Chars("ab  ")}, "char 'ab'", ""},
        {kFnRtrim, 0, {Chars("   ")}, "char ''", ""},
        {kFnRepeat, 0, {Chars("ab"), Int(3)}, "char 'ababab'", ""},
        {kFnRepeat, 0, {Chars("ab"), Int(0)}, "char ''", ""},
        {kFnRepeat, 0, {Chars("ab"), Int(-2)}, "char ''", ""},
        {kFnRepeat, 0, {Chars(""), Int(INT_MAX)}, "char ''", ""},
        {kFnRepeat, 0, {Chars("ab"), Int(40000)}, "100", "HY000"},
        {kFnRepeat, 0, {Chars("ab"), Int(INT_MAX)}, "100", "HY000"},
        {kFnSpace, 0, {Int(3)}, "char '   '", ""},
        {kFnSpace, 0, {Int(-1)}, "char ''", ""},
        {kFnSpace, 0, {Int(65535)}, "100", "HY000"},
        {kFnSpace, 0, {Null()}, "NULL", ""},
        {kFnSubstring, 0, {Chars("abcdef"), Int(5), Int(10)}, "char 'ef'", ""},
        {kFnSubstring, 0, {Chars("abc"), Int(5), Int(1)}, "char ''", ""},
        {kFnSubstring, 0, {Chars("abc"), Int(0), Int(2)}, "char 'a'", ""},
        {kFnSubstring, 0, {Chars("abc"), Int(-1), Int(5)}, "char 'abc'", ""},
        {kFnSubstring, 0, {Chars("abc"), Int(2), Int(-1)}, "char ''", ""},
        {kFnSubstring, 0, {Chars("abc"), Int(2), Int(INT_MAX)}, "char 'bc'", ""},
        {kFnSubstring, 0, {Chars("abc"), Int(INT_MIN), Int(INT_MAX)}, "char ''", ""},
        {kFnSubstring, 0, {Chars("abc"), Int(INT_MAX), Int(INT_MAX)}, "char ''", ""},
        {kFnSubstring, 0, {Chars("abc"), Null(), Int(1)}, "NULL", ""},
    });
}

// The optional third argument of LOCATE is where the search starts, but the result still counts
// from the start of the text: 'b' in 'abcb' from position 3 is found at 4. A start below 1
// searches the whole text. Null, missing data, an empty search text or an argument that is not
// text all mean "not found" and give 0, unlike the functions that hand a null on.
TEST_F(ScalarFunctionTest, SearchesInTexts) {
    // Matches do not overlap, since the scan goes on behind each match: 'aa' occurs twice in
    // 'aaaa' and once in 'aaa', and REPLACE turns 'aaaa' into 'bb'. REPLACE returns its source
    // unchanged when the search text is empty or when the search text or replacement is null; only
    // a null source gives NULL.
    CheckAll({
        {kFnLocate, 0, {Chars("b"), Chars("abcb"), Int(3)}, "int 4", ""},
        {kFnLocate, 0, {Chars("b"), Chars("abc"), Int(5)}, "int 0", ""},
        {kFnLocate, 0, {Chars("b"), Chars("abc")}, "int 2", ""},
        {kFnLocate, 0, {Chars("b"), Chars("abc"), Int(-3)}, "int 2", ""},
        {kFnLocate, 0, {Chars("b"), Chars("abc"), Int(INT_MAX)}, "int 0", ""},
        {kFnLocate, 0, {Chars(""), Chars("abc")}, "int 0", ""},
        {kFnLocate, 0, {Null(), Chars("a")}, "int 0", ""},
        {kFnLocate, 0, {Chars("a"), Null()}, "int 0", ""},
        {kFnLocate, 0, {NoData(), Chars("a")}, "int 0", ""},
        {kFnPosition, 0, {Chars("c"), Chars("abc")}, "int 3", ""},
        {kFnPosition, 0, {Chars("abcd"), Chars("abc")}, "int 0", ""},
        {kFnPosition, 0, {Null(), Chars("abc")}, "int 0", ""},
        {kFnPosition, 0, {Int(1), Chars("1")}, "int 0", ""},
        {kFnOccurrences, 0, {Chars("aa"), Chars("aaaa")}, "int 2", ""},
        {kFnOccurrences, 0, {Chars("aa"), Chars("aaa")}, "int 1", ""},
        {kFnOccurrences, 0, {Chars("a"), Chars("")}, "int 0", ""},
        {kFnOccurrences, 0, {Null(), Chars("a")}, "int 0", ""},
        {kFnReplace, 0, {Chars("aXbXc"), Chars("X"), Chars("YY")}, "char 'aYYbYYc'", ""},
        {kFnReplace, 0, {Chars("abc"), Chars(""), Chars("z")}, "char 'abc'", ""},
        {kFnReplace, 0, {Chars("abc"), Null(), Chars("z")}, "char 'abc'", ""},
        {kFnReplace, 0, {Chars("abc"), Chars("b"), Null()}, "char 'abc'", ""},
        {kFnReplace, 0, {Chars("aaa"), Chars("a"), Chars("")}, "char ''", ""},
        {kFnReplace, 0, {Chars("aaaa"), Chars("aa"), Chars("b")}, "char 'bb'", ""},
        {kFnReplace, 0, {Null(), Chars("a"), Chars("b")}, "NULL", ""},
        {kFnReplace, 0, {Chars(kLongA), Chars("a"), Chars(kLongB)}, "100", "HY000"},
    });
}

// In binary 12 is 1100 and 10 is 1010, which gives 1000, 1110 and 0110 for the three operations.
// Both operands must be integers or both binary; a mixed pair or a text gives no value and reports
// no state.
TEST_F(ScalarFunctionTest, BitOperations) {
    // The shorter binary operand counts as filled with zero bytes on the right, and the result has
    // the longer length. FF is used as FF00, so 0FF0 AND FF00 is 0F00, OR is FFF0 and XOR is F0F0.
    CheckAll({
        {kFnBitAnd, 0, {Int(12), Int(10)}, "int 8", ""},
        {kFnBitOr, 0, {Int(12), Int(10)}, "int 14", ""},
        {kFnBitXor, 0, {Int(12), Int(10)}, "int 6", ""},
        {kFnBitNot, 0, {Int(0)}, "int -1", ""},
        {kFnBitNot, 0, {Int(INT_MIN)}, "int 2147483647", ""},
        {kFnBitAnd, 0, {Int(-1), Int(INT_MIN)}, "int -2147483648", ""},
        {kFnBitAnd, 0, {Null(), Int(1)}, "NULL", ""},
        {kFnBitAnd, 0, {Int(1), Null()}, "NULL", ""},
        {kFnBitAnd, 0, {Bytes("\x0F\xF0"), Bytes("\xFF")}, "binary 0F00", ""},
        {kFnBitOr, 0, {Bytes("\x0F\xF0"), Bytes("\xFF")}, "binary FFF0", ""},
        {kFnBitXor, 0, {Bytes("\x0F\xF0"), Bytes("\xFF")}, "binary F0F0", ""},
        {kFnBitNot, 0, {Bytes("\x0F")}, "binary F0", ""},
        {kFnBitAnd, 0, {Chars("a"), Int(1)}, "100", ""},
        {kFnBitAnd, 0, {Bytes("\x0F"), Int(1)}, "100", ""},
    });
}

// Arguments outside a function's domain and results too large for their type report HY000 and
// never reach the caller as NaN or infinity. ABS of INT_MIN is among them, because its positive
// value does not fit. Two errors have their own states: 22012 for a zero divisor and 22018 for a
// text that is not a number.
TEST_F(ScalarFunctionTest, NumbersWithTheirRanges) {
    // ROUND takes a tie upwards: 2.5 becomes 3 but -2.5 becomes -2. TRUNCATE cuts towards zero,
    // and a negative second argument works left of the point, so 1299 with -2 gives 1200. MOD cuts
    // its arguments to integers first, so 7.9 counts as 7, and the remainder has the sign of the
    // dividend. INT_MIN modulo -1 must give 0, though the plain C++ operator overflows there. RAND
    // depends only on its seed, so a change of generator breaks that row.
    CheckAll({
        {kFnAbs, 0, {Int(-5)}, "int 5", ""},
        {kFnAbs, 0, {Int(INT_MAX)}, "int 2147483647", ""},
        {kFnAbs, 0, {Int(INT_MIN)}, "100", "HY000"},
        {kFnAbs, 0, {Dbl(-2.5)}, "double 2.5", ""},
        {kFnAbs, 0, {Null()}, "NULL", ""},
        {kFnAbs, 0, {NoData()}, "100", ""},
        {kFnAcos, 0, {Int(1)}, "double 0", ""},
        {kFnAcos, 0, {Int(2)}, "100", "HY000"},
        {kFnAsin, 0, {Dbl(-1.5)}, "100", "HY000"},
        {kFnAtan, 0, {Int(0)}, "double 0", ""},
        {kFnAtan2, 0, {Int(0), Int(0)}, "100", "HY000"},
        {kFnAtan2, 0, {Int(0), Int(1)}, "double 0", ""},
        {kFnCeiling, 0, {Dbl(-2.5)}, "double -2", ""},
        {kFnFloor, 0, {Dbl(-2.5)}, "double -3", ""},
        {kFnCos, 0, {Int(0)}, "double 1", ""},
        {kFnCot, 0, {Int(0)}, "100", "HY000"},
        {kFnDegrees, 0, {Int(0)}, "double 0", ""},
        {kFnRadians, 0, {Int(180)}, "double 3.14159", ""},
        {kFnExp, 0, {Int(0)}, "double 1", ""},
        {kFnExp, 0, {Int(1000)}, "100", "HY000"},
        {kFnLog, 0, {Int(0)}, "100", "HY000"},
        {kFnLog, 0, {Int(-1)}, "100", "HY000"},
        {kFnLog10, 0, {Int(100)}, "double 2", ""},
        {kFnLog10, 0, {Int(0)}, "100", "HY000"},
        {kFnMod, 0, {Int(7), Int(3)}, "int 1", ""},
        {kFnMod, 0, {Int(-7), Int(3)}, "int -1", ""},
        {kFnMod, 0, {Int(7), Int(0)}, "100", "22012"},
        {kFnMod, 0, {Int(INT_MIN), Int(-1)}, "int 0", ""},
        {kFnMod, 0, {Dbl(7.9), Int(3)}, "int 1", ""},
        {kFnMod, 0, {Dbl(1e10), Int(3)}, "100", "HY000"},
        {kFnMod, 0, {Null(), Int(3)}, "NULL", ""},
        {kFnMod, 0, {Int(3), Null()}, "NULL", ""},
        {kFnPi, 0, {}, "double 3.14159", ""},
        {kFnPower, 0, {Int(2), Int(10)}, "double 1024", ""},
        {kFnPower, 0, {Int(0), Int(0)}, "100", "HY000"},
        {kFnPower, 0, {Int(0), Int(-1)}, "100", "HY000"},
        {kFnPower, 0, {Int(-8), Dbl(0.5)}, "100", "HY000"},
        {kFnPower, 0, {Int(10), Int(400)}, "100", "HY000"},
        {kFnRand, 0, {Int(1)}, "double 16838", ""},
        {kFnRound, 0, {Dbl(2.5), Int(0)}, "double 3", ""},
        {kFnRound, 0, {Dbl(-2.5), Int(0)}, "double -2", ""},
        {kFnRound, 0, {Dbl(1234.5678), Int(2)}, "double 1234.57", ""},
        {kFnRound, 0, {Int(1234), Int(-2)}, "double 1200", ""},
        {kFnRound, 0, {Int(1), Int(400)}, "100", "HY000"},
        {kFnSign, 0, {Int(-3)}, "int -1", ""},
        {kFnSign, 0, {Int(0)}, "int 0", ""},
        {kFnSign, 0, {Dbl(2.5)}, "int 1", ""},
        {kFnSin, 0, {Int(0)}, "double 0", ""},
        {kFnSqrt, 0, {Int(4)}, "double 2", ""},
        {kFnSqrt, 0, {Int(-1)}, "100", "HY000"},
        {kFnSqrt, 0, {Null()}, "NULL", ""},
        {kFnTan, 0, {Int(0)}, "double 0", ""},
        {kFnTruncate, 0, {Dbl(-2.5), Int(0)}, "double -2", ""},
        {kFnTruncate, 0, {Dbl(2.5), Int(0)}, "double 2", ""},
        {kFnTruncate, 0, {Dbl(1.239), Int(2)}, "double 1.23", ""},
        {kFnTruncate, 0, {Int(1299), Int(-2)}, "double 1200", ""},
        {kFnTruncate, 0, {Chars("x"), Int(0)}, "100", "22018"},
    });
}

// Numbers lose their fraction, so 3.9 becomes 3, and must then fit the target: 127 is a valid
// TINYINT and 128 is an error. BIT keeps the remainder by 2 with its sign, so -3 gives -1 and 4
// gives 0. A time converted to a timestamp takes its date from kNow.
TEST_F(ScalarFunctionTest, Conversions) {
    // Binary to CHAR writes each byte as two hex digits, so the bytes of "AB" become '4142'.
    // kFnAsChar takes the same bytes as characters and gives 'AB'; for an integer it gives NULL
    // without a state.
    CheckAll({
        {kFnConvert, kToInteger, {Chars("12")}, "int 12", ""},
        {kFnConvert, kToInteger, {Dbl(3.9)}, "int 3", ""},
        {kFnConvert, kToInteger, {Dbl(3e9)}, "100", "HY000"},
        {kFnConvert, kToInteger, {Null()}, "NULL", ""},
        {kFnConvert, kToInteger, {Chars("x")}, "100", "22018"},
        {kFnConvert, kToSmallint, {Int(32767)}, "int 32767", ""},
        {kFnConvert, kToSmallint, {Int(40000)}, "100", "HY000"},
        {kFnConvert, kToTinyint, {Int(127)}, "int 127", ""},
        {kFnConvert, kToTinyint, {Int(128)}, "100", "HY000"},
        {kFnConvert, kToBit, {Int(-3)}, "int -1", ""},
        {kFnConvert, kToBit, {Int(4)}, "int 0", ""},
        {kFnConvert, kToChar, {Bytes("AB")}, "char '4142'", ""},
        {kFnConvert, kToVarchar, {Int(123)}, "char '123'", ""},
        {kFnConvert, kToChar, {Chars("abc")}, "char 'abc'", ""},
        {kFnConvert, kToBinary, {Chars("ab")}, "binary 6162", ""},
        {kFnConvert, kToDate, {Chars("2024-02-29")}, "date 2024-2-29", ""},
        {kFnConvert, kToTypeTimestamp, {Time(10, 20, 30)}, "timestamp 2024-3-15 10:20:30.0", ""},
        {kFnConvert, kToDouble, {Int(5)}, "double 5", ""},
        {kFnConvert, 0, {Int(5)}, "NULL", ""},
        {kFnAsChar, 0, {Bytes("AB")}, "char 'AB'", ""},
        {kFnAsChar, 0, {Int(1)}, "NULL", ""},
        {kFnAsChar, 0, {Null()}, "NULL", ""},
    });
}

// An unassigned code must still write the result. Check presets an integer type, so the NULL shows
// that the default path sets it, with or without arguments.
TEST_F(ScalarFunctionTest, CodesTheCompilerNeverEmitsGiveNull) {
    CheckAll({
        {25, 0, {}, "NULL", ""},
        {90, 0, {Int(1)}, "NULL", ""},
        {500, 0, {}, "NULL", ""},
    });
}

// Calls Function directly because the same result has to go through two calls, while Check makes a
// new one for each row.
TEST_F(ScalarFunctionTest, ATextResultReusesItsBufferWhileItIsLargeEnough) {
    // Zeroed, so the first call finds no buffer that it could reuse.
    DBCVALUE result{};
    DBCVALUE s = Chars("abc");
    DBCVALUE n = Int(3);
    // The array holds the address of n, so the new value assigned below reaches the second call
    // without building the array again.
    const DBCVALUE* args[] = {&s, &n};
    Function(queue_, heap_, kFnRepeat, &kNow, 0, args, &result);
    void* first = result.buffer;
    // The first call produced 3 * 3 = 9 characters. This one needs 6, which fit into the same
    // buffer.
    n = Int(2);
    Function(queue_, heap_, kFnRepeat, &kNow, 0, args, &result);
    EXPECT_EQ(result.buffer, first);
    // The shorter text must also end correctly, without the last 'abc' of the first result still
    // showing.
    EXPECT_EQ(Describe(result), "char 'abcabc'");
}

}  // namespace
