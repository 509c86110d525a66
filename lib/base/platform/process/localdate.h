// Today's date, and the date with the time of day, in the local time zone of the process (the TZ
// variable and the system's zone settings on POSIX, the system's local time on Windows).
#pragma once

#include <cstdint>

namespace ks::os {

struct LocalDate {
    std::int32_t year;
    std::uint16_t month;  // 1 to 12
    std::uint16_t day;    // 1 to 31
};

struct LocalTime {
    LocalDate date;
    std::uint16_t hour;    // 0 to 23
    std::uint16_t minute;  // 0 to 59
    std::uint16_t second;  // 0 to 60
};

LocalDate Today();
LocalTime Now();

}  // namespace ks::os
