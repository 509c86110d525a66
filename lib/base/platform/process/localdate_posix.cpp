// The local date and time on POSIX: localtime_r.
#include "lib/base/platform/process/localdate.h"

#include <ctime>

namespace ks::os {

// Converts the system clock to local calendar fields, falling back to 1 January 1970 if conversion
// fails. tm_year counts from 1900 and tm_mon from 0, so 124 and 1 become February 2024.
LocalTime Now() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return {{1970, 1, 1}, 0, 0, 0};
    }
    return {{local.tm_year + 1900, static_cast<std::uint16_t>(local.tm_mon + 1),
             static_cast<std::uint16_t>(local.tm_mday)},
            static_cast<std::uint16_t>(local.tm_hour),
            static_cast<std::uint16_t>(local.tm_min),
            static_cast<std::uint16_t>(local.tm_sec)};
}

LocalDate Today() {
    return Now().date;
}

}  // namespace ks::os
