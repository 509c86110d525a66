// Dates kept as numbers in numeric fields, the temporal record formats and
// intervals stored as numeric subfields.
#include <gtest/gtest.h>

#include <string>

#include "lib/datasrc/fields/fieldconvert.h"
#include "tests/datasrc/field_cases.h"

namespace {

using ks::test::Bytes;
using ks::test::DateValue;
using ks::test::FieldColumn;
using ks::test::ShowValue;
using ks::test::Texts;

// A numeric field and the date it must read as. The tests here cover dates held as numbers in both
// directions, then record formats with separate date and time parts, then intervals split into
// numeric subfields. For numbers the native type first yields an integer and the subtype then says
// which digits are year, month and day, so the same layout can be tried over DISPLAY, packed and
// binary storage.
struct DateCase {
    int native;
    DBCLEN precision;
    int subtype;
    const char* hex;
    const char* date;
    // Left at 0, a two-digit year belongs to the 1900s, as in the row where 24 reads as 1924.
    int y2ksplit = 0;
};

// The DISPLAY digits 20240131, used as input by the reading test and as expected output by the
// writing test.
const char* kDisplay8 = "32 30 32 34 30 31 33 31";

// Binary 01 34 D7 03 is 0x0134D703 = 20240131, high byte first. Packed 12 30 51 7C holds 1230517:
// the seventh digit is a century, so subtype 2 gives 2023, and 0230517 gives 1923. Day 60 is
// February 29 in 2024 but March 1 in 2023. Zero, a negative number, or a month or day out of range
// reads as NULL without a message.
TEST(Dates, NumbersReadAsDatesByTheirLayout) {
    const DateCase cases[] = {
        {14, 8, 1, kDisplay8, "2024-01-31"},
        {14, 8, 1, "30 30 30 30 30 30 30 30", "NULL"},
        {14, 8, 1, "32 30 32 34 31 33 33 31", "NULL"},        // month 13
        {14, 8, 1, "32 30 32 34 30 32 33 30", "2024-02-30"},  // passes as a date
        {14, 8, 1, "32 30 32 34 30 32 33 32", "NULL"},        // day 32
        {14, 6, 6, "33 31 31 32 34 39", "2049-12-31", 50},
        {14, 6, 6, "33 31 31 32 35 30", "1950-12-31", 50},
        {14, 6, 6, "33 31 31 32 34 39", "1949-12-31"},
        {14, 6, 2, "32 34 30 31 33 31", "1924-01-31"},
        {14, 6, 2, "32 34 30 31 33 31", "2024-01-31", 25},
        {14, 7, 3, "32 30 32 34 30 36 30", "2024-02-29"},
        {14, 7, 3, "32 30 32 33 30 36 30", "2023-03-01"},
        {14, 7, 3, "32 30 32 33 33 36 36", "NULL"},  // day 366 of a common year
        {14, 5, 4, "32 34 33 36 36", "1924-12-31"},
        {14, 8, 5, "33 31 30 31 32 30 32 34", "2024-01-31"},
        {14, 7, 7, "30 36 30 32 30 32 34", "2024-02-29"},
        {14, 5, 8, "30 36 30 32 34", "1924-02-29"},
        {14, 7, 9, "31 32 34 30 31 33 31", "2024-01-31"},
        {11, 7, 2, "12 30 51 7C", "2023-05-17"},  // the packed CYYMMDD form
        {11, 7, 2, "02 30 51 7C", "1923-05-17"},
        {11, 9, 1, "02 02 40 13 1C", "2024-01-31"},
        {11, 9, 1, "02 02 40 13 1D", "NULL"},                  // negative
        {14, 10, 1, "31 32 30 32 34 30 31 33 31 30", "NULL"},  // 2403130 after the modulus
        {13, 9, 1, "01 34 D7 03", "2024-01-31"},
    };
    for (const DateCase& c : cases) {
        EXPECT_EQ(ks::test::ReadField(c.native, c.hex, c.precision, 0, 1, c.subtype,
                                      DBC_SQL_DECIMAL, {' ', c.y2ksplit, 1900, 0}),
                  c.date)
            << "subtype " << c.subtype << " [" << c.hex << "]";
    }
}

// Subtype 2 follows the precision: 2023-05-17 is written as 230517 into 6 digits, but as 1230517
// into 7 packed digits, with the century in front. Eight digits do not fit a field of 6, so that
// row expects a message and untouched 0xEE bytes. A character field takes the date with blanks in
// place of leading zeros, "2024- 1- 5".
TEST(Dates, DatesWrittenAsNumbersByTheirLayout) {
    const struct {
        int native;
        DBCLEN length;
        DBCLEN precision;
        int subtype;
        DBCVALUE date;
        const char* hex;
        const char* message;
    } cases[] = {
        {14, 8, 8, 1, DateValue(2024, 1, 31), kDisplay8, ""},
        {14, 7, 7, 3, DateValue(2024, 2, 29), "32 30 32 34 30 36 30", ""},
        {11, 4, 7, 2, DateValue(2023, 5, 17), "12 30 51 7C", ""},
        {14, 6, 6, 2, DateValue(2023, 5, 17), "32 33 30 35 31 37", ""},
        {14, 7, 7, 9, DateValue(2024, 1, 31), "31 32 34 30 31 33 31", ""},
        {14, 6, 6, 6, DateValue(2024, 1, 31), "33 31 30 31 32 34", ""},
        {14, 8, 8, 5, DateValue(2024, 1, 31), "33 31 30 31 32 30 32 34", ""},
        {14, 5, 5, 8, DateValue(2024, 12, 31), "33 36 36 32 34", ""},
        {14, 6, 6, 1, DateValue(2024, 1, 31), "EE EE EE EE EE EE", "22003 1 Value out of range "},
        {14, 8, 8, 1, ks::test::TextValue("2024-01-31"), kDisplay8, ""},
        {1, 10, 10, 0, DateValue(2024, 1, 5), "32 30 32 34 2D 20 31 2D 20 35", ""},
        {40, 6, 0, 0, DateValue(2024, 1, 5), "E8 07 01 00 05 00", ""},
        {56, 4, 0, 0, DateValue(2024, 1, 5), "E8 07 01 05", ""},
        {57, 8, 0, 0, DateValue(2024, 1, 5), "E8 07 01 05 00 00 00 00", ""},
        {64, 3, 0, 0, DateValue(2024, 1, 5), "EE EE EE", "HY000 1 Data type mismatch"},
    };
    for (const auto& c : cases) {
        // The settings are passed explicitly because the default of WriteField has another first
        // value.
        ks::test::Written written = ks::test::WriteField(
            c.native, c.length, c.precision, 0, c.subtype, c.date, ks::test::kDefaultSettings);
        EXPECT_EQ(written.hex, c.hex) << "native " << c.native << " subtype " << c.subtype;
        EXPECT_EQ(written.message, c.message);
    }
}

// Impossible parts give NULL in a nullable column and zeros in one that is not, as with month 13
// in native 40 or hour 24 in native 41. Native 42 ends in a four-byte fraction, 0x1DCD6500 =
// 500000000, while native 57 ends in hundredths, where 0x32 = 50 gives the same half second. In a
// nullable native 64, three zero bytes mean NULL, so midnight reads as a time only where the
// column is not nullable.
TEST(Dates, TemporalRecordFormats) {
    const struct {
        int native;
        const char* hex;
        int nullable;
        const char* value;
    } cases[] = {
        {40, "E8 07 02 00 1D 00", 1, "2024-02-29"},
        {40, "E8 07 0D 00 01 00", 1, "NULL"},
        {40, "E8 07 0D 00 01 00", 0, "0000-00-00"},
        {41, "18 00 00 00 00 00", 0, "00:00:00"},
        {41, "18 00 00 00 00 00", 1, "NULL"},
        {41, "17 00 3B 00 3B 00", 1, "23:59:59"},
        {42, "E8 07 01 00 1F 00 0A 00 0B 00 0C 00 00 65 CD 1D", 1, "2024-01-31 10:11:12.500000000"},
        {42, "E8 07 01 00 00 00 0A 00 0B 00 0C 00 00 00 00 00", 1, "NULL"},
        {56, "E8 07 01 1F", 1, "2024-01-31"},
        {56, "00 00 00 00", 1, "NULL"},
        {57, "E8 07 01 1F 0A 0B 0C 32", 1, "2024-01-31 10:11:12.500000000"},
        {57, "00 00 00 00 00 00 00 32", 1, "NULL"},
        {64, "0A 0B 0C", 1, "10:11:12"},
        {64, "00 00 00", 1, "NULL"},
        {64, "00 00 00", 0, "00:00:00"},
        {81, "1F 01 E8 07", 1, "2024-01-31"},
        {81, "1F 0D E8 07", 1, "NULL"},
        {82, "32 0C 0B 0A", 1, "10:11:12"},
        {83, "00 00 00 00 00 00 00 00", 1, "0001-01-01 00:00:00.0"},
        // 2024-01-31 10:11:12 in 100-nanosecond units since 0001-01-01.
        {83, "00 60 9C F3 44 22 DC 08", 1, "2024-01-31 10:11:12.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ks::test::ReadField(c.native, c.hex, 0, 0, c.nullable, 0, DBC_SQL_DECIMAL),
                  c.value)
            << "native " << c.native << " [" << c.hex << "]";
    }
}

TEST(Dates, IntervalsAreNumericSubfields) {
    // DAY TO SECOND, leading precision 3, two fraction digits, in DISPLAY:
    // fields of 3, 2, 2, 2 and 2 characters.
    FieldColumn field(14, 11, 3, 2, 1, 0, DBC_SQL_INTERVAL_DAY_TO_SECOND);
    DBCVALUE value{};
    value.type = DBC_VALUE_INTERVAL;
    // In order: start, end, year, month, day, hour, minute, second, fraction.
    value.data.interval = {4, 1, 0, 0, 123, 4, 5, 6, 78};
    ks::test::ScopedQueue queue;
    PutValue(queue, {' ', 0, 1900, 0}, field.data, value);
    // The subfields stand side by side, zero-filled to their widths: 123, 04, 05, 06, 78.
    EXPECT_EQ(std::string(field.bytes.begin(), field.bytes.end()), "12304050678");
    DBCVALUE back{};
    GetIntervalData(queue, {' ', 0, 1900, 0}, field.data, &back);
    EXPECT_EQ(ShowValue(back), "I:0/0/123/4/5/6/78");
    // Start and end are not in the field's bytes; the reader has to derive them from the SQL type
    // of the column.
    EXPECT_EQ(back.data.interval.start, 4);
    EXPECT_EQ(back.data.interval.end, 1);
    // YEAR TO MONTH in packed decimal: 3 bytes for 4 digits, 2 for 2.
    FieldColumn packed(11, 5, 4, 0, 1, 0, DBC_SQL_INTERVAL_YEAR_TO_MONTH);
    value.data.interval = {6, 5, 2024, 11, 0, 0, 0, 0, 0};
    PutValue(queue, {' ', 0, 1900, 0}, packed.data, value);
    // Both subfields carry their own sign nibble: 02024C for the year, 011C for the month.
    EXPECT_EQ(packed.Hex(), "02 02 4C 01 1C");
    GetIntervalData(queue, {' ', 0, 1900, 0}, packed.data, &back);
    // The day-to-second parts of the first read must be gone, since the same variable is used
    // again.
    EXPECT_EQ(ShowValue(back), "I:2024/11/0/0/0/0/0");
    // A native type that cannot hold intervals reads as NULL.
    FieldColumn text(1, 4, 2, 0, 1, 0, DBC_SQL_INTERVAL_DAY);
    GetIntervalData(queue, {' ', 0, 1900, 0}, text.data, &back);
    EXPECT_EQ(ShowValue(back), "NULL");
    // Covers the whole test, so the unsuitable native type must give NULL without a message.
    EXPECT_TRUE(ks::test::Messages(queue).empty());
}

}  // namespace
