// The proleptic Gregorian calendar as plain arithmetic: no time zone, no
// daylight saving, no dependence on the C library's time functions, and no
// limit at 1970 or 2038.
#pragma once

#include <cstdint>

namespace ks::calendar {

struct CivilDate {
    std::int64_t year;
    int month;  // 1 to 12
    int day;    // 1 to 31
};

// Days since 1970-01-01 (negative before) of a valid date.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
CivilDate CivilFromDays(std::int64_t days);

// A date and time of day whose fields may lie outside their ranges, as a
// calendar normalisation takes them: months carry into years first, then the
// day counts from the first of that month (day 0 is the last day of the
// month before), and seconds, minutes and hours carry into days.
struct CivilDateTime {
    std::int64_t year;
    std::int64_t month;  // 1 = January
    std::int64_t day;
    std::int64_t hour;
    std::int64_t minute;
    std::int64_t second;
};

// The same instant with every field in range.
CivilDateTime Normalize(const CivilDateTime& value);

// A day the calendar has: month 1 to 12 and a day the month holds (February
// 29 in leap years only).
bool IsCalendarDate(std::int64_t year, std::int64_t month, std::int64_t day);
// A time of day: hour 0 to 23, minute 0 to 59, second 0 to 59 (no leap
// seconds: the data files read a second beyond 59 as no time at all).
bool IsClockTime(std::int64_t hour, std::int64_t minute, std::int64_t second);

// Days between the normalised dates of `from` and `to` (to - from).
std::int64_t DaysBetween(const CivilDateTime& from, const CivilDateTime& to);

}  // namespace ks::calendar
