// The local date and time on Windows: GetLocalTime.
#include "lib/base/platform/process/localdate.h"

#include <windows.h>

namespace ks::os {

LocalTime Now() {
    SYSTEMTIME local;
    GetLocalTime(&local);
    return {{local.wYear, local.wMonth, local.wDay}, local.wHour, local.wMinute, local.wSecond};
}

LocalDate Today() {
    return Now().date;
}

}  // namespace ks::os
