// Dates and times kept as numbers in numeric fields: to and from the number by format code.
#include "lib/cobol/numericdate.h"

namespace ks::cobol {

namespace {

// Gregorian rule: 1900 is not a leap year, 2000 and 2024 are. DaysInMonth and FromDayOfYear both
// rest on it, so month lengths and the year's limit stay in step.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must be 1 to 12, since it indexes the table without a check; both callers keep it in
// that range.
int DaysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Adds the lengths of the earlier months to the day: 1 March 2024 gives 1 + 31 + 29 = 61. The loop
// also stops after December, so a month above 12 cannot read past the table.
int DayOfYear(int year, int month, int day) {
    int days = day;
    for (int m = 1; m < month && m <= 12; ++m) {
        days += DaysInMonth(year, m);
    }
    return days;
}

std::optional<DateParts> FromDayOfYear(int year, int day_of_year) {
    // This limit ends the loop below by December. Day 60 then gives 29 February in 2024 and 1
    // March in 2023.
    if (day_of_year < 1 || day_of_year > (IsLeapYear(year) ? 366 : 365)) {
        return std::nullopt;
    }
    int month = 1;
    while (day_of_year > DaysInMonth(year, month)) {
        day_of_year -= DaysInMonth(year, month);
        ++month;
    }
    return DateParts{year, month, day_of_year};
}

// With a split year of 50, 49 gives 2049 and 50 gives 1950.
int FullYear(int two_digits, std::int32_t split_year) {
    return two_digits < split_year ? 2000 + two_digits : 1900 + two_digits;
}

// Ten to the power of the format's digit count. The default serves the four digits of HHMM, so
// DateOfNumber turns unknown formats away before it asks.
std::int64_t Modulus(std::int32_t format) {
    switch (format) {
        case 1:
        case 5:
            return 100000000;
        case 3:
        case 7:
            return 10000000;
        case 2:
        case 6:
        case 9:
            return 1000000;
        case 4:
        case 8:
            return 100000;
        default:
            return 10000;
    }
}

}  // namespace

bool IsDateFormat(std::int32_t format) {
    return format >= 1 && format <= 8;
}

bool IsTimeFormat(std::int32_t format) {
    return format == kFormatHhmmss || format == kFormatHhmm;
}

// Day 31 passes in every month, as neither the year nor the month's length is looked at.
bool IsValidDate(int month, int day) {
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool IsValidTime(int hour, int minute, int second) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

std::optional<std::int64_t> DateNumber(std::int32_t format, const DateParts& parts) {
    std::int64_t year = parts.first;
    std::int64_t month = parts.second;
    std::int64_t day = parts.third;
    // Adding 100 before the second remainder keeps the two digits from going negative: year -1
    // gives 99.
    std::int64_t yy = ((year % 100) + 100) % 100;
    auto day_of_year = [&] {
        return std::int64_t{DayOfYear(parts.first, parts.second, parts.third)};
    };
    switch (format) {
        case 1:
            return year * 10000 + month * 100 + day;
        case 2:
            return yy * 10000 + month * 100 + day;
        case 3:
            return year * 1000 + day_of_year();
        case 4:
            return yy * 1000 + day_of_year();
        case 5:
            // Day first: 31 December 1999 becomes 31121999.
            return day * 1000000 + month * 10000 + year;
        case 6:
            return day * 10000 + month * 100 + yy;
        case 7:
            return day_of_year() * 10000 + year;
        case 8:
            return day_of_year() * 100 + yy;
        case kFormatHhmmss:
            return parts.first * 10000 + parts.second * 100 + parts.third;
        case kFormatHhmm:
            return parts.first * 100 + parts.second;
        default:
            return std::nullopt;
    }
}

std::optional<DateParts> DateOfNumber(std::int64_t number, std::int32_t format,
                                      std::int32_t split_year) {
    if (!IsDateFormat(format) && !IsTimeFormat(format)) {
        return std::nullopt;
    }
    // Digits above the format's width are dropped and a negative number wraps around, so the
    // result fits an int and no part below is negative. Under format 2, 20991231 is read as
    // 991231.
    auto n = static_cast<int>(((number % Modulus(format)) + Modulus(format)) % Modulus(format));
    std::optional<DateParts> parts;
    switch (format) {
        case 1:
            parts = DateParts{n / 10000, n / 100 % 100, n % 100};
            break;
        case 2:
            parts = DateParts{FullYear(n / 10000, split_year), n / 100 % 100, n % 100};
            break;
        case 3:
            // The day-of-year formats return at once because FromDayOfYear does its own range
            // check and yields a real month and day.
            return FromDayOfYear(n / 1000, n % 1000);
        case 4:
            return FromDayOfYear(FullYear(n / 1000, split_year), n % 1000);
        case 5:
            parts = DateParts{n % 10000, n / 10000 % 100, n / 1000000};
            break;
        case 6:
            parts = DateParts{FullYear(n % 100, split_year), n / 100 % 100, n / 10000};
            break;
        case 7:
            return FromDayOfYear(n % 10000, n / 10000);
        case 8:
            return FromDayOfYear(FullYear(n % 100, split_year), n / 100);
        case kFormatHhmmss:
            parts = DateParts{n / 10000, n / 100 % 100, n % 100};
            return IsValidTime(parts->first, parts->second, parts->third) ? parts : std::nullopt;
        // HHMM has no seconds, so they are 0. Number 0 is midnight here, while in the date formats
        // it fails on month or day 0.
        default:
            parts = DateParts{n / 100, n % 100, 0};
            return IsValidTime(parts->first, parts->second, parts->third) ? parts : std::nullopt;
    }
    return IsValidDate(parts->second, parts->third) ? parts : std::nullopt;
}

}  // namespace ks::cobol
