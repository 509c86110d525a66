// Dates and times kept as numbers in numeric fields, by the field's date
// format code (1 YYYYMMDD ... 8 DDDYY for dates, 9 HHMMSS and 10 HHMM for
// times) and split year for two-digit years.
#pragma once

#include <cstdint>
#include <optional>

namespace ks::cobol {

inline constexpr std::int32_t kFormatYyyymmdd = 1;
inline constexpr std::int32_t kDateFormatLast = 8;
inline constexpr std::int32_t kFormatHhmmss = 9;
inline constexpr std::int32_t kFormatHhmm = 10;

// A date (year, month, day) or a time (hour, minute, second) by the format.
struct DateParts {
    int first;
    int second;
    int third;
};

bool IsDateFormat(std::int32_t format);
bool IsTimeFormat(std::int32_t format);

// The number that stands for the date or time; nothing for another format.
std::optional<std::int64_t> DateNumber(std::int32_t format, const DateParts& parts);
// The date or time that `number` stands for; nothing for another format or
// a number whose parts are out of range (month 1 to 12, day 1 to 31, day of
// year within the year; hour below 24, minute and second below 60).
std::optional<DateParts> DateOfNumber(std::int64_t number, std::int32_t format,
                                      std::int32_t split_year);

bool IsValidDate(int month, int day);
bool IsValidTime(int hour, int minute, int second);

}  // namespace ks::cobol
