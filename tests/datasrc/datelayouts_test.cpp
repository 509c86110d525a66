// The date layouts by name, one row per (layout, DISPLAY digits, date): the
// named decoder and encoder agree with the field read and written through
// the table layer; and the Btrieve temporal fields.
#include <gtest/gtest.h>

#include <string>

#include "lib/datasrc/fields/fielddate.h"
#include "tests/datasrc/field_cases.h"

namespace {

using ks::test::Bytes;
using ks::test::DateValue;
using ks::test::ShowValue;

// A layout given as its subtype code, its named decoder and encoder, and one date in digits and in
// parts. The first test sends a row four ways: it reads the DISPLAY field through the table layer,
// decodes the plain number, encodes the date to a number and writes the field. The digits and the
// date must agree in all four.
struct DateLayoutCase {
    int subtype;
    void (*get)(long, const FIELDSETTINGS&, DBCDATE*);
    long (*put)(const DBCDATE&, const FIELDSETTINGS&, const DSCOLUMN_S&);
    const char* digits;  // the DISPLAY field
    int year;
    int month;
    int day;
    // Two-digit years below the split fall in 20xx and the others in 19xx: with 50, 49 is 2049 and
    // 50 is 1950. With 0, 99 stays 1999.
    int y2ksplit = 0;
};

// An ASCII digit is 0x30 plus its value, so "20" becomes "32 30". This holds for decimal digits
// only.
std::string DisplayHexOfDigits(const std::string& digits) {
    std::string hex;
    for (char digit : digits) {
        hex += (hex.empty() ? "3" : " 3") + std::string(1, digit);
    }
    return hex;
}

TEST(DateLayouts, EachLayoutByItsNameReadsAndWritesItsDigits) {
    const DateLayoutCase cases[] = {
        {1, GetDateYYYYMMDD, PutDateYYYYMMDD, "20240229", 2024, 2, 29},
        {1, GetDateYYYYMMDD, PutDateYYYYMMDD, "00010101", 1, 1, 1},
        {1, GetDateYYYYMMDD, PutDateYYYYMMDD, "99991231", 9999, 12, 31},
        {2, GetDateYYMMDD, PutDateYYMMDD, "491231", 2049, 12, 31, 50},
        {2, GetDateYYMMDD, PutDateYYMMDD, "501231", 1950, 12, 31, 50},
        {3, GetDateYYYYDDD, PutDateYYYYDDD, "2024366", 2024, 12, 31},
        {3, GetDateYYYYDDD, PutDateYYYYDDD, "2023059", 2023, 2, 28},
        {3, GetDateYYYYDDD, PutDateYYYYDDD, "2000060", 2000, 2, 29},
        {4, GetDateYYDDD, PutDateYYDDD, "00060", 2000, 2, 29, 50},
        {5, GetDateDDMMYYYY, PutDateDDMMYYYY, "29022024", 2024, 2, 29},
        {6, GetDateDDMMYY, PutDateDDMMYY, "010199", 1999, 1, 1},
        {7, GetDateDDDYYYY, PutDateDDDYYYY, "0012024", 2024, 1, 1},
        {8, GetDateDDDYY, PutDateDDDYY, "36524", 2024, 12, 30, 25},
        {9, GetDateCYYMMDD, PutDateCYYMMDD, "1240131", 2024, 1, 31},
        {9, GetDateCYYMMDD, PutDateCYYMMDD, "0991231", 1999, 12, 31},
    };
    for (const DateLayoutCase& c : cases) {
        SCOPED_TRACE(std::string("subtype ") + std::to_string(c.subtype) + " " + c.digits);
        const FIELDSETTINGS settings{' ', c.y2ksplit, 1900, 0};
        const std::string digits = c.digits;
        const auto length = static_cast<DBCLEN>(digits.size());
        const std::string hex = DisplayHexOfDigits(digits);
        char shown[16];
        std::snprintf(shown, sizeof shown, "%04d-%02d-%02d", c.year, c.month, c.day);
        EXPECT_EQ(ks::test::ReadField(14, hex, length, 0, 1, c.subtype, DBC_SQL_DECIMAL, settings),
                  shown);
        DBCDATE date{};
        // The decoder gets a number, so leading zeros are gone: "00060" arrives as 60 and must
        // still mean year 00, day 60, which is 2000-02-29 with split 50. In CYYMMDD the first
        // digit counts centuries from 1900: 1240131 is 2024, 991231 is 1999.
        c.get(std::stol(digits), settings, &date);
        EXPECT_EQ(date.year, c.year);
        EXPECT_EQ(date.month, c.month);
        EXPECT_EQ(date.day, c.day);
        const DBCDATE value{static_cast<std::int16_t>(c.year), static_cast<std::uint16_t>(c.month),
                            static_cast<std::uint16_t>(c.day)};
        ks::test::FieldColumn field(14, length, length, 0, 1, c.subtype);
        EXPECT_EQ(c.put(value, settings, field.column), std::stol(digits));
        ks::test::Written written = ks::test::WriteField(
            14, length, length, 0, c.subtype, DateValue(c.year, c.month, c.day), settings);
        // The written field must have its leading zeros back, which the comparison of numbers
        // above cannot show.
        EXPECT_EQ(written.hex, hex);
        EXPECT_EQ(written.message, "");
    }
}

// Only the ranges 1 to 12 and 1 to 31 are checked, not the calendar, so 2024-02-30 passes. A value
// out of range is turned into NULL in place.
TEST(DateLayouts, CheckDateValueRefusesImpossibleMonthsAndDays) {
    const struct {
        int month;
        int day;
        const char* shown;
    } cases[] = {{1, 1, "2024-01-01"}, {12, 31, "2024-12-31"}, {2, 30, "2024-02-30"},
                 {0, 1, "NULL"},       {13, 1, "NULL"},       {1, 0, "NULL"},
                 {1, 32, "NULL"}};
    for (const auto& c : cases) {
        DBCVALUE value = DateValue(2024, c.month, c.day);
        CheckDateValue(&value);
        EXPECT_EQ(ShowValue(value), c.shown) << c.month << "/" << c.day;
    }
}

// The fields are stored low byte first: 1F 01 E8 07 is day 31, month 1, year 0x07E8 = 2024. A time
// runs backwards in the same way, with the hour in the last byte. A timestamp of eight zero bytes
// is the start of year 1, not NULL.
TEST(DateLayouts, BtrieveDateTimeAndTimestamp) {
    const struct {
        void (*get)(const KSBYTE_T*, DBCVALUE*);
        const char* hex;
        const char* shown;
    } cases[] = {
        {GetBtrieveDate, "1F 01 E8 07", "2024-01-31"},
        {GetBtrieveDate, "00 01 E8 07", "NULL"},
        {GetBtrieveDate, "01 0D E8 07", "NULL"},
        {GetBtrieveTime, "00 0C 0B 0A", "10:11:12"},
        {GetBtrieveTimestamp, "00 00 00 00 00 00 00 00", "0001-01-01 00:00:00.0"},
        {GetBtrieveTimestamp, "00 60 9C F3 44 22 DC 08", "2024-01-31 10:11:12.0"},
        {GetBtrieveTimestamp, "80 A9 14 38 28 51 C1 08", "2000-02-29 23:59:59.0"},
    };
    for (const auto& c : cases) {
        std::vector<KSBYTE_T> bytes = Bytes(c.hex);
        DBCVALUE value{};
        // The readers take a bare pointer without a length, so a row must spell out the whole
        // field: four bytes for a date or time, eight for a timestamp.
        c.get(bytes.data(), &value);
        EXPECT_EQ(ShowValue(value), c.shown) << c.hex;
    }
}

}  // namespace
