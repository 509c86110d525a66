// The proleptic Gregorian calendar: days from and to dates, normalising, valid dates and times.
#include "lib/dbc/datatypes/civilcalendar.h"

namespace ks::calendar {

namespace {

// Division rounding toward negative infinity, with its non-negative remainder.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
    return a - FloorDiv(a, b) * b;
}

constexpr std::int64_t kSecondsPerDay = 86400;

// Day number of the normalised date and the seconds into that day.
struct DayAndSecond {
    std::int64_t day;
    std::int64_t second;
};

DayAndSecond Split(const CivilDateTime& v) {
    std::int64_t months = v.month - 1;
    std::int64_t year = v.year + FloorDiv(months, 12);
    int month = static_cast<int>(FloorMod(months, 12)) + 1;
    std::int64_t day = DaysFromCivil(year, month, 1) + (v.day - 1);
    std::int64_t seconds = v.hour * 3600 + v.minute * 60 + v.second;
    return {day + FloorDiv(seconds, kSecondsPerDay), FloorMod(seconds, kSecondsPerDay)};
}

}  // namespace

// Counting in eras of 400 years, each of 146097 days, from 0000-03-01, so
// that the leap day falls at the end of a counted year.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    std::int64_t era = FloorDiv(year, 400);
    std::int64_t year_of_era = year - era * 400;
    std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

CivilDate CivilFromDays(std::int64_t days) {
    days += 719468;
    std::int64_t era = FloorDiv(days, 146097);
    std::int64_t day_of_era = days - era * 146097;
    std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    std::int64_t mp = (5 * day_of_year + 2) / 153;
    int day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

CivilDateTime Normalize(const CivilDateTime& value) {
    DayAndSecond split = Split(value);
    CivilDate date = CivilFromDays(split.day);
    return {date.year,        date.month, date.day, split.second / 3600, split.second / 60 % 60,
            split.second % 60};
}

std::int64_t DaysBetween(const CivilDateTime& from, const CivilDateTime& to) {
    return Split(to).day - Split(from).day;
}

bool IsCalendarDate(std::int64_t year, std::int64_t month, std::int64_t day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        return false;
    }
    const CivilDate civil =
        CivilFromDays(DaysFromCivil(year, static_cast<int>(month), static_cast<int>(day)));
    return civil.month == month && civil.day == day;
}

bool IsClockTime(std::int64_t hour, std::int64_t minute, std::int64_t second) {
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

}  // namespace ks::calendar
