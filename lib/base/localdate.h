// Today's date in the local time zone of the process (the TZ variable and
// the system's zone settings on POSIX, the system's local time on Windows).
#pragma once

#include <cstdint>

namespace ks::os {

struct LocalDate {
    std::int32_t year;
    std::uint16_t month;  // 1 to 12
    std::uint16_t day;    // 1 to 31
};

LocalDate Today();

}  // namespace ks::os
