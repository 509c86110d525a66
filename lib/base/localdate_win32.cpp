/*
 * Takes the date from GetLocalTime, whose months already count from 1.
 */
#include "lib/base/localdate.h"

#include <windows.h>

namespace ks::os {

LocalDate Today() {
    SYSTEMTIME local;
    GetLocalTime(&local);
    return {local.wYear, local.wMonth, local.wDay};
}

}  // namespace ks::os
