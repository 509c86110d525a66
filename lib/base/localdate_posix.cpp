/*
 * Breaks the current time down into local calendar fields.
 */
#include "lib/base/localdate.h"

#include <ctime>

namespace ks::os {

LocalDate Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return {1970, 1, 1};
    }
    // tm counts years from 1900 and months from 0: 124 and 0 give January 2024.
    return {local.tm_year + 1900, static_cast<std::uint16_t>(local.tm_mon + 1),
            static_cast<std::uint16_t>(local.tm_mday)};
}

}  // namespace ks::os
