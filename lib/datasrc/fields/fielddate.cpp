// Dates in numeric fields by layout, the temporal and Btrieve storage formats, interval subfields.
#include "lib/datasrc/fields/fielddate.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "lib/datasrc/tables/dscodes.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/dbc/datatypes/value_calendar.h"

namespace {

// Entry m is the number of days before month m+1, so entry 0 is 0 and entry 12 is the length of
// the year. YearDayToDate and DateToYearDay both rely on this offset: March 1 of a common year is
// entry 2 plus 1, 59 + 1 = day 60.
constexpr std::array<int, 13> CumulatedDaysPerYear = {0,   31,  59,  90,  120, 151, 181,
                                                       212, 243, 273, 304, 334, 365};
// The same sums with February at 29 days, so entries from index 2 on are one higher: March 1 is
// day 61 here.
constexpr std::array<int, 13> CumulatedDaysPerLeapYear = {0,   31,  60,  91,  121, 152, 182,
                                                           213, 244, 274, 305, 335, 366};

// The Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

const std::array<int, 13>& CumulatedDays(long year) {
    return IsLeapYear(year) ? CumulatedDaysPerLeapYear : CumulatedDaysPerYear;
}

// Zeroes the whole data union before setting the type, so callers must set the type first and fill
// in parts afterwards. Parts left unset, such as the fraction of a timestamp, then read as 0. A
// caller that still needs the old content has to copy it out beforehand.
void SetType(DBCVALUE* value, int type) {
    std::memset(&value->data, 0, sizeof(value->data));
    value->type = type;
}

// Registers the message without touching the field. Callers return right after it, which leaves
// the field as it was.
void MismatchError(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "HY000", 1, DBC_ERROR, "Data type mismatch");
}

// A month 1 to 12 and a day 1 to 31; days beyond the month's length pass.
bool GoodDate(long month, long day) {
    return month >= 1 && month <= 12 && day >= 1 && day < 32;
}

// Month and day of day `day` of `year`; month 13 when the day lies beyond the year.
void YearDayToDate(long year, long day, long& month, long& month_day) {
    // Day 60 of 2024: 60 > 31 moves on to month 2, 60 > 60 stops, and 60 - 31 gives February 29.
    // In 2023 the second test is 60 > 59, so the result is March 1. Day 366 of 2023 passes all
    // twelve months and ends at month 13, which CheckDateValue later turns into NULL; day 0 stays
    // in month 1 as day 0 and ends as NULL too.
    const std::array<int, 13>& days = CumulatedDays(year);
    month = 1;
    while (month <= 12 && day > days[static_cast<std::size_t>(month)]) {
        ++month;
    }
    month_day = month <= 12 ? day - days[static_cast<std::size_t>(month - 1)] : day;
}

// The reverse of YearDayToDate: 2024-03-15 gives 60 + 15 = 75. A month outside 1 to 12 counts as
// January, which keeps the table index in range when a layout function is called with a date that
// was not checked.
long DateToYearDay(const DBCDATE& date) {
    int month = date.month >= 1 && date.month <= 12 ? date.month : 1;
    return CumulatedDays(date.year)[static_cast<std::size_t>(month - 1)] + date.day;
}

// With a split of 50, 24 becomes 2024 and 75 becomes 1975. The number may have three digits when
// it comes from a packed field of 7 digits: 124 is not below the split and gives 1900 + 124 =
// 2024, which matches how PutDateYYMMDD counts such years.
long TwoDigitYear(long yy, const FIELDSETTINGS& s) {
    return (yy < s.y2ksplit ? 2000 : 1900) + yy;
}

// A packed field of 7 digits has one digit more than YYMMDD needs, and that digit carries the
// century. Modulus keeps it when reading and PutDateYYMMDD fills it when writing; the two must
// agree, or dates from 2000 on would not come back as written.
bool CenturyPacked(const DSCOLUMN_S& column) {
    return (column.nativetype == DS_NATIVE_COMP3_UNSIGNED ||
            column.nativetype == DS_NATIVE_COMP3) &&
           column.precision == 7;
}

// Ten to the power of the layout's digit count, by date subtype: the remainder by it keeps the
// digits of the date and drops those above. The cases follow the order of kDateLayouts, so a
// change to one needs the same change in the other. The 0 for other subtypes also keeps
// GetNativeSubtypeData from indexing past that table.
long Modulus(const DSCOLUMN_S& column) {
    switch (column.subtype) {
        case 1:
        case 5:
            return 100000000;
        case 2:
            return CenturyPacked(column) ? 10000000 : 1000000;
        case 3:
        case 7:
        case 9:
            return 10000000;
        case 4:
        case 8:
            return 100000;
        case 6:
            return 1000000;
        default:
            return 0;
    }
}

// number % modulus, for the moduli above: a remainder by a constant is a
// multiplication, by a variable a slow division.
long Remainder(long long number, long modulus) {
    // A modulus added to Modulus still works without a case here, through the default branch.
    switch (modulus) {
        case 100000000:
            return static_cast<long>(number % 100000000);
        case 10000000:
            return static_cast<long>(number % 10000000);
        case 1000000:
            return static_cast<long>(number % 1000000);
        case 100000:
            return static_cast<long>(number % 100000);
        default:
            return static_cast<long>(number % modulus);
    }
}

// Assembled byte by byte, so the result depends neither on the machine's byte order nor on the
// alignment of the field. Callers that need a signed year cast it to 16 signed bits.
std::uint16_t Le16(const KSBYTE_T* b) {
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

// The parts are narrowed without a check here; callers that may hold an impossible month or day
// run CheckDateValue afterwards.
void SetDate(DBCVALUE* value, long year, long month, long day) {
    SetType(value, DBC_VALUE_DATE);
    value->data.d.year = static_cast<std::int16_t>(year);
    value->data.d.month = static_cast<std::uint16_t>(month);
    value->data.d.day = static_cast<std::uint16_t>(day);
}

void BtrieveTimestampOf(const KSBYTE_T* bytes, DBCVALUE* value) {
    std::uint64_t ticks = 0;
    // Little-endian: the loop starts at byte 7, the highest, and shifts each lower byte in below
    // it.
    for (int i = 8; i-- > 0;) {
        ticks = (ticks << 8) | bytes[i];
    }
    // Ten million ticks of 100 ns make one second, and 86400 seconds one day. Day 0 is 0001-01-01,
    // hence the start at year 1.
    std::uint64_t seconds = ticks / 10000000;
    long long days = static_cast<long long>(seconds / 86400);
    std::uint64_t in_day = seconds % 86400;
    long year = 1;
    // 146097 days per 400 years, 36524 per century, 1461 per four years.
    year += static_cast<long>(days / 146097) * 400;
    // The leap pattern repeats every 400 years, so whole cycles are skipped in one step and the
    // loop below runs at most 399 times. It takes off one year at a time: day 365 is no longer
    // inside year 1, a common year, and becomes day 0 of year 2.
    days %= 146097;
    while (days >= (IsLeapYear(year) ? 366 : 365)) {
        days -= IsLeapYear(year) ? 366 : 365;
        ++year;
    }
    long month = 0;
    long day = 0;
    // The count of days left starts at 0, the day of the year at 1.
    YearDayToDate(year, static_cast<long>(days) + 1, month, day);
    SetType(value, DBC_VALUE_TIMESTAMP);
    value->data.ts.year = static_cast<std::int16_t>(year);
    value->data.ts.month = static_cast<std::uint16_t>(month);
    value->data.ts.day = static_cast<std::uint16_t>(day);
    value->data.ts.hour = static_cast<std::uint16_t>(in_day / 3600);
    value->data.ts.minute = static_cast<std::uint16_t>(in_day / 60 % 60);
    value->data.ts.second = static_cast<std::uint16_t>(in_day % 60);
}

// The text form of a temporal value in a text field, blank padded.
void PutTemporalText(DBCHANDLE queue, const FIELDSETTINGS& s, const COLUMNDATA& c,
                     const char* text) {
    (void)queue;
    (void)s;
    // The field gets no terminating zero. Blanks are laid down first so that no remains of an
    // earlier, longer value stay behind the text.
    auto length = static_cast<std::size_t>(c.column->length);
    std::memset(c.data, ' ', length);
    std::size_t count = std::strlen(text);
    std::memcpy(c.data, text, count < length ? count : length);
}

struct IntervalField {
    std::int32_t DBCINTERVAL::*field;
};

// The date layouts, by subtype.
struct DateLayout {
    void (*get)(long, const FIELDSETTINGS&, DBCDATE*);
    long (*put)(const DBCDATE&, const FIELDSETTINGS&, const DSCOLUMN_S&);
};

}  // namespace

// The last step of the readers that compute a date: they pass on month 13 or day 0 as they come
// out, and the value becomes NULL here. Values of other types are left alone.
void CheckDateValue(DBCVALUE* Value) {
    if (Value->type == DBC_VALUE_DATE && !GoodDate(Value->data.d.month, Value->data.d.day)) {
        SetType(Value, DBC_VALUE_NULL);
    } else if (Value->type == DBC_VALUE_TIMESTAMP &&
               !GoodDate(Value->data.ts.month, Value->data.ts.day)) {
        SetType(Value, DBC_VALUE_NULL);
    }
}

namespace {

void SetDateParts(DBCDATE* date, long year, long month, long day) {
    date->year = static_cast<std::int16_t>(year);
    date->month = static_cast<std::uint16_t>(month);
    date->day = static_cast<std::uint16_t>(day);
}

// A year and a day of that year.
void SetYearDay(DBCDATE* date, long year, long year_day) {
    long month = 0;
    long day = 0;
    YearDayToDate(year, year_day, month, day);
    SetDateParts(date, year, month, day);
}

}  // namespace

// 20240315 splits into 20240315 / 10000 = 2024, 202403 % 100 = 3 and 20240315 % 100 = 15. The
// other layouts with a month work the same way with their own divisors.
void GetDateYYYYMMDD(long Number, const FIELDSETTINGS& /*Settings*/, DBCDATE* Date) {
    SetDateParts(Date, Number / 10000, Number / 100 % 100, Number % 100);
}
void GetDateYYMMDD(long Number, const FIELDSETTINGS& Settings, DBCDATE* Date) {
    SetDateParts(Date, TwoDigitYear(Number / 10000, Settings), Number / 100 % 100, Number % 100);
}
// 2024075 is day 75 of 2024, and 75 - 60 gives March 15.
void GetDateYYYYDDD(long Number, const FIELDSETTINGS& /*Settings*/, DBCDATE* Date) {
    SetYearDay(Date, Number / 1000, Number % 1000);
}
void GetDateYYDDD(long Number, const FIELDSETTINGS& Settings, DBCDATE* Date) {
    SetYearDay(Date, TwoDigitYear(Number / 1000, Settings), Number % 1000);
}
// The day stands in front, so a leading zero is simply absent from the number: 5032024 gives day
// 5, month 3, year 2024.
void GetDateDDMMYYYY(long Number, const FIELDSETTINGS& /*Settings*/, DBCDATE* Date) {
    SetDateParts(Date, Number % 10000, Number / 10000 % 100, Number / 1000000);
}
void GetDateDDMMYY(long Number, const FIELDSETTINGS& Settings, DBCDATE* Date) {
    SetDateParts(Date, TwoDigitYear(Number % 100, Settings), Number / 100 % 100, Number / 10000);
}
// The year is the last four digits and the day of the year all that stands before them: 752024 is
// day 75 of 2024.
void GetDateDDDYYYY(long Number, const FIELDSETTINGS& /*Settings*/, DBCDATE* Date) {
    SetYearDay(Date, Number % 10000, Number / 10000);
}
void GetDateDDDYY(long Number, const FIELDSETTINGS& Settings, DBCDATE* Date) {
    SetYearDay(Date, TwoDigitYear(Number % 100, Settings), Number / 100);
}
// The century digit and the two year digits are taken as one count: with base 1900, 1240315 gives
// 1900 + 124 = 2024, and 990315 gives 1999. Y2KSplit plays no part.
void GetDateCYYMMDD(long Number, const FIELDSETTINGS& Settings, DBCDATE* Date) {
    SetDateParts(Date, Settings.base_century + Number / 10000, Number / 100 % 100, Number % 100);
}

// The long constants make the arithmetic long. A four-digit year gives at most 99991231, which
// fits the 32-bit value that PutDate hands on.
long PutDateYYYYMMDD(const DBCDATE& Date, const FIELDSETTINGS& /*Settings*/,
                     const DSCOLUMN_S& /*Column*/) {
    return Date.year * 10000L + Date.month * 100L + Date.day;
}
long PutDateYYMMDD(const DBCDATE& Date, const FIELDSETTINGS& /*Settings*/,
                   const DSCOLUMN_S& Column) {
    // For 2024 a packed field of 7 digits gets 124, so the number is 1240315. Other fields get 24
    // and lose the century, which a later read supplies again from the split.
    long year = CenturyPacked(Column) ? Date.year - 1900L : Date.year % 100L;
    return year * 10000 + Date.month * 100L + Date.day;
}
long PutDateYYYYDDD(const DBCDATE& Date, const FIELDSETTINGS& /*Settings*/,
                    const DSCOLUMN_S& /*Column*/) {
    return Date.year * 1000L + DateToYearDay(Date);
}
long PutDateYYDDD(const DBCDATE& Date, const FIELDSETTINGS& /*Settings*/,
                  const DSCOLUMN_S& /*Column*/) {
    // 2024-03-15 gives 24 * 1000 + 75 = 24075.
    return (Date.year % 100L) * 1000 + DateToYearDay(Date);
}
long PutDateDDMMYYYY(const DBCDATE& Date, const FIELDSETTINGS& /*Settings*/,
                     const DSCOLUMN_S& /*Column*/) {
    return Date.day * 1000000L + Date.month * 10000L + Date.year;
}
long PutDateDDMMYY(const DBCDATE& Date, const FIELDSETTINGS& /*Settings*/,
                   const DSCOLUMN_S& /*Column*/) {
    return Date.day * 10000L + Date.month * 100L + Date.year % 100L;
}
long PutDateDDDYYYY(const DBCDATE& Date, const FIELDSETTINGS& /*Settings*/,
                    const DSCOLUMN_S& /*Column*/) {
    // 2024-03-15 gives 75 * 10000 + 2024 = 752024.
    return DateToYearDay(Date) * 10000 + Date.year % 10000L;
}
long PutDateDDDYY(const DBCDATE& Date, const FIELDSETTINGS& /*Settings*/,
                  const DSCOLUMN_S& /*Column*/) {
    return DateToYearDay(Date) * 100 + Date.year % 100L;
}
long PutDateCYYMMDD(const DBCDATE& Date, const FIELDSETTINGS& Settings,
                    const DSCOLUMN_S& /*Column*/) {
    // The base must be the one used for reading: with base 1900, 2024-03-15 gives 1240315, and
    // under another base the same number would read as another year.
    return (Date.year - static_cast<long>(Settings.base_century)) * 10000 + Date.month * 100L +
           Date.day;
}

void GetBtrieveDate(const KSBYTE_T* Bytes, DBCVALUE* Value) {
    // Day and month come first, one byte each, and the year follows as a 16-bit number. A field of
    // zeros has month 0 and so becomes NULL.
    SetDate(Value, static_cast<std::int16_t>(Le16(Bytes + 2)), Bytes[1], Bytes[0]);
    CheckDateValue(Value);
}
void GetBtrieveTime(const KSBYTE_T* Bytes, DBCVALUE* Value) {
    SetType(Value, DBC_VALUE_TIME);
    // The bytes are stored from the smallest unit up, so they are taken in reverse. Byte 0, the
    // hundredths, has no place among the three parts of a time value.
    Value->data.t = {Bytes[3], Bytes[2], Bytes[1]};
}
void GetBtrieveTimestamp(const KSBYTE_T* Bytes, DBCVALUE* Value) {
    BtrieveTimestampOf(Bytes, Value);
    CheckDateValue(Value);
}

namespace {

// Indexed directly by date subtype, so the order is fixed. Entry 0 is a filler without functions;
// callers must make sure that the subtype is 1 to 9 before they index.
constexpr std::array<DateLayout, 10> kDateLayouts = {{
    {nullptr, nullptr},
    {GetDateYYYYMMDD, PutDateYYYYMMDD},
    {GetDateYYMMDD, PutDateYYMMDD},
    {GetDateYYYYDDD, PutDateYYYYDDD},
    {GetDateYYDDD, PutDateYYDDD},
    {GetDateDDMMYYYY, PutDateDDMMYYYY},
    {GetDateDDMMYY, PutDateDDMMYY},
    {GetDateDDDYYYY, PutDateDDDYYYY},
    {GetDateDDDYY, PutDateDDDYY},
    {GetDateCYYMMDD, PutDateCYYMMDD},
}};

}  // namespace

// Whether a native type code is one of the temporal formats. A code added here also needs a case
// in GetTemporal, whose default branch answers NULL.
bool IsTemporalFormat(int NativeType) {
    switch (NativeType) {
        case 40:
        case 41:
        case 42:
        case 56:
        case 57:
        case 64:
        case 81:
        case 82:
        case 83:
            return true;
        default:
            return false;
    }
}

// Reads by native type; the result is a date, time or timestamp, or NULL. For the formats that
// test for an empty or invalid field, the outcome depends on whether the column is nullable, since
// a column without NULLs must still yield a value of its type.
void GetTemporal(const COLUMNDATA& c, DBCVALUE* value) {
    const DSCOLUMN_S& column = *c.column;
    const KSBYTE_T* b = c.data;
    bool nullable = column.nullable != 0;
    // A field shorter than its format needs is not read at all, because the cases below take fixed
    // numbers of bytes from it.
    if (column.length < DSGetNativeLength(column.nativetype, column.precision, column.scale)) {
        SetType(value, DBC_VALUE_NULL);
        return;
    }
    switch (column.nativetype) {
        case DS_NATIVE_DATE: {
            DBCDATE date;
            // Copied rather than read through a cast pointer, because a field can start at any
            // address in the record.
            std::memcpy(&date, b, sizeof date);
            // The type is set before the check, so an invalid date in a column that is not
            // nullable leaves a date whose parts are all 0. The time and timestamp cases below do
            // the same.
            SetType(value, DBC_VALUE_DATE);
            if (date.month < 1 || date.month > 12 || date.day == 0) {
                if (nullable) {
                    SetType(value, DBC_VALUE_NULL);
                }
                return;
            }
            value->data.d = date;
            return;
        }
        case DS_NATIVE_TIME: {
            DBCTIME time;
            std::memcpy(&time, b, sizeof time);
            SetType(value, DBC_VALUE_TIME);
            if (time.hour > 23 || time.minute > 59 || time.second > 59) {
                if (nullable) {
                    SetType(value, DBC_VALUE_NULL);
                }
                return;
            }
            value->data.t = time;
            return;
        }
        case DS_NATIVE_TIMESTAMP: {
            DBCTIMESTAMP stamp;
            std::memcpy(&stamp, b, sizeof stamp);
            SetType(value, DBC_VALUE_TIMESTAMP);
            if (stamp.month < 1 || stamp.month > 12 || stamp.day == 0) {
                if (nullable) {
                    SetType(value, DBC_VALUE_NULL);
                }
                return;
            }
            value->data.ts = stamp;
            return;
        }
        case DS_NATIVE_NAMED_DATE:
            // All four bytes zero stand for NULL here, but in a column that is not nullable the
            // zeros are returned as date parts.
            if (nullable && Le16(b) == 0 && b[2] == 0 && b[3] == 0) {
                SetType(value, DBC_VALUE_NULL);
            } else {
                SetDate(value, static_cast<std::int16_t>(Le16(b)), b[2], b[3]);
            }
            return;
        case DS_NATIVE_DATETIME:
            if (nullable && Le16(b) == 0 && b[2] == 0 && b[3] == 0 && b[4] == 0 && b[5] == 0 &&
                b[6] == 0) {
                SetType(value, DBC_VALUE_NULL);
                return;
            }
            SetType(value, DBC_VALUE_TIMESTAMP);
            // The year is little-endian, and the last byte holds hundredths of a second, which are
            // scaled to nanoseconds: 50 gives 500000000.
            value->data.ts = {
                static_cast<std::int16_t>(Le16(b)),          b[2], b[3], b[4], b[5], b[6],
                static_cast<std::uint32_t>(b[7]) * 10000000u};
            return;
        case DS_NATIVE_NAMED_TIME:
            // Midnight is also three zero bytes, so a nullable column reads it as NULL; a column
            // that is not nullable returns 00:00:00.
            if (nullable && b[0] == 0 && b[1] == 0 && b[2] == 0) {
                SetType(value, DBC_VALUE_NULL);
                return;
            }
            SetType(value, DBC_VALUE_TIME);
            value->data.t = {b[0], b[1], b[2]};
            return;
        case DS_NATIVE_BTRIEVE_DATE:
            GetBtrieveDate(b, value);
            return;
        case DS_NATIVE_BTRIEVE_TIME:
            GetBtrieveTime(b, value);
            return;
        case DS_NATIVE_BTRIEVE_TIMESTAMP:
            GetBtrieveTimestamp(b, value);
            return;
        default:
            SetType(value, DBC_VALUE_NULL);
            return;
    }
}

// Second step after the column's reader, which leaves a plain number in value: cut the number to
// the layout's digits, split it by subtype, check the result. The number is copied out first,
// because SetDate clears the value it came from. If the reader left NULL or another type that is
// not integer or double, the result is NULL.
void GetNativeSubtypeData(DBCHANDLE /*hMsgQueue*/, const FIELDSETTINGS& s, const COLUMNDATA& c,
                          DBCVALUE* value) {
    const DSCOLUMN_S& column = *c.column;
    long long number = 0;
    if (value->type == DBC_VALUE_INTEGER) {
        // The bound keeps the cast to a 64-bit integer in range, where a larger double would be
        // undefined behaviour; infinities and NaN are ruled out before it.
        number = value->data.i;
    } else if (value->type == DBC_VALUE_DOUBLE && std::isfinite(value->data.f) &&
               std::fabs(value->data.f) < 1e18) {
        number = static_cast<long long>(std::trunc(value->data.f));
    } else {
        SetType(value, DBC_VALUE_NULL);
        return;
    }
    long modulus = Modulus(column);
    if (modulus == 0) {
        SetType(value, DBC_VALUE_NULL);
        return;
    }
    // Digits above the layout fall away: 120240315 under YYYYMMDD leaves 20240315.
    long n = Remainder(number, modulus);
    // Zero means no date. A negative number keeps its sign in the remainder and ends here as well.
    if (n <= 0) {
        SetType(value, DBC_VALUE_NULL);
        return;
    }
    DBCDATE date{};
    kDateLayouts[static_cast<std::size_t>(column.subtype)].get(n, s, &date);
    SetDate(value, date.year, date.month, date.day);
    CheckDateValue(value);
}

// A date or time the calendar or the clock does not have is never stored:
// "22008", and the field keeps what it held.
void PutDate(DBCHANDLE hMsgQueue, const FIELDSETTINGS& s, const COLUMNDATA& c,
             const DBCDATE& date) {
    // Checked before anything is written, since the branches below write straight into the record.
    if (!ks::dbc::CheckDate(hMsgQueue, date)) {
        return;
    }
    const DSCOLUMN_S& column = *c.column;
    // The subtype goes before the native type: such a column holds a number, whatever its numeric
    // format, and PutInteger encodes it and applies that format's own limits.
    if (column.subtype >= 1 && column.subtype <= 9) {
        long number = kDateLayouts[static_cast<std::size_t>(column.subtype)].put(date, s, column);
        PutInteger(hMsgQueue, s, c, static_cast<std::int32_t>(number));
        return;
    }
    char text[32];
    switch (column.nativetype) {
        case DS_NATIVE_TEXT:
            std::snprintf(text, sizeof text, "%4d-%2u-%2u", static_cast<int>(date.year),
                          static_cast<unsigned>(date.month), static_cast<unsigned>(date.day));
            PutTemporalText(hMsgQueue, s, c, text);
            return;
        case DS_NATIVE_DATE:
            std::memcpy(c.data, &date, sizeof date);
            return;
        case DS_NATIVE_TIMESTAMP: {
            // A date in a timestamp field is stored as midnight of that day.
            DBCTIMESTAMP stamp{date.year, date.month, date.day, 0, 0, 0, 0};
            std::memcpy(c.data, &stamp, sizeof stamp);
            return;
        }
        case DS_NATIVE_NAMED_DATE:
        case DS_NATIVE_DATETIME: {
            auto year = static_cast<std::uint16_t>(date.year);
            KSBYTE_T bytes[8] = {static_cast<KSBYTE_T>(year & 0xFF),
                                 static_cast<KSBYTE_T>(year >> 8),
                                 static_cast<KSBYTE_T>(date.month),
                                 static_cast<KSBYTE_T>(date.day),
                                 0,
                                 0,
                                 0,
                                 0};
            // Both formats begin with the same four bytes: year low byte, year high byte, month,
            // day. The named date ends there; the date-time takes all eight, which sets its time
            // to zero.
            std::memcpy(c.data, bytes, column.nativetype == DS_NATIVE_NAMED_DATE ? 4 : 8);
            return;
        }
        default:
            MismatchError(hMsgQueue);
            return;
    }
}

void PutTime(DBCHANDLE hMsgQueue, const FIELDSETTINGS& s, const COLUMNDATA& c,
             const DBCTIME& time) {
    if (!ks::dbc::CheckTime(hMsgQueue, time)) {
        return;
    }
    const DSCOLUMN_S& column = *c.column;
    char text[32];
    switch (column.nativetype) {
        case DS_NATIVE_TEXT:
            std::snprintf(text, sizeof text, "%2u:%2u:%2u", static_cast<unsigned>(time.hour),
                          static_cast<unsigned>(time.minute), static_cast<unsigned>(time.second));
            PutTemporalText(hMsgQueue, s, c, text);
            return;
        case DS_NATIVE_TIME:
            std::memcpy(c.data, &time, sizeof time);
            return;
        case DS_NATIVE_TIMESTAMP: {
            DBCTIMESTAMP stamp{0, 0, 0, time.hour, time.minute, time.second, 0};
            std::memcpy(c.data, &stamp, sizeof stamp);
            return;
        }
        case DS_NATIVE_NAMED_TIME:
            c.data[0] = static_cast<KSBYTE_T>(time.hour);
            c.data[1] = static_cast<KSBYTE_T>(time.minute);
            c.data[2] = static_cast<KSBYTE_T>(time.second);
            // The fourth byte is cleared only if the field has one; otherwise the write would hit
            // the next field of the record.
            if (column.length >= 4) {
                c.data[3] = 0;
            }
            return;
        default:
            // A date subtype means that the number in the field is a date, so a time is refused
            // there.
            if (column.subtype != 0) {
                MismatchError(hMsgQueue);
                return;
            }
            // Any other column gets the time as a number HHMMSS: 14:05:09 becomes 140509.
            // PutInteger decides whether the field can take it.
            PutInteger(hMsgQueue, s, c, time.hour * 10000 + time.minute * 100 + time.second);
            return;
    }
}

void PutTimestamp(DBCHANDLE hMsgQueue, const FIELDSETTINGS& s, const COLUMNDATA& c,
                  const DBCTIMESTAMP& stamp) {
    if (!ks::dbc::CheckTimestamp(hMsgQueue, stamp)) {
        return;
    }
    const DSCOLUMN_S& column = *c.column;
    char text[48];
    switch (column.nativetype) {
        case DS_NATIVE_TIMESTAMP:
            std::memcpy(c.data, &stamp, sizeof stamp);
            return;
        case DS_NATIVE_NAMED_DATE:
            // The field has no room for a time, so the date part alone goes on to PutDate.
            PutDate(hMsgQueue, s, c, DBCDATE{stamp.year, stamp.month, stamp.day});
            return;
        case DS_NATIVE_DATETIME: {
            auto year = static_cast<std::uint16_t>(stamp.year);
            KSBYTE_T bytes[8] = {
                static_cast<KSBYTE_T>(year & 0xFF),  static_cast<KSBYTE_T>(year >> 8),
                static_cast<KSBYTE_T>(stamp.month),  static_cast<KSBYTE_T>(stamp.day),
                static_cast<KSBYTE_T>(stamp.hour),   static_cast<KSBYTE_T>(stamp.minute),
                static_cast<KSBYTE_T>(stamp.second), 0};
            std::memcpy(c.data, bytes, 8);
            return;
        }
        case DS_NATIVE_TEXT:
            std::snprintf(text, sizeof text, "%4d-%2u-%2u %2u:%2u:%2u",
                          static_cast<int>(stamp.year), static_cast<unsigned>(stamp.month),
                          static_cast<unsigned>(stamp.day), static_cast<unsigned>(stamp.hour),
                          static_cast<unsigned>(stamp.minute), static_cast<unsigned>(stamp.second));
            PutTemporalText(hMsgQueue, s, c, text);
            return;
        default:
            // A numeric column with a date subtype keeps the date part and drops the time. Without
            // a subtype there is no layout to store it by, and the value is refused.
            if (column.subtype >= 1 && column.subtype <= 9) {
                PutDate(hMsgQueue, s, c, DBCDATE{stamp.year, stamp.month, stamp.day});
            } else {
                MismatchError(hMsgQueue);
            }
            return;
    }
}
