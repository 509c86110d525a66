// Interval structures of the application's side of ODBC, for the tests of
// the driver and its conversions.
#pragma once

#include "lib/odbc/odbcapi.h"

namespace ks::test {

// An interval of `day` days and `hour` hours of interval type `type`
// (SQL_IS_DAY_TO_HOUR, SQL_IS_DAY_TO_SECOND, ...), negative when `sign` is
// SQL_TRUE.
inline SQL_INTERVAL_STRUCT DaysAndHours(SQLINTERVAL type, SQLSMALLINT sign, SQLUINTEGER day,
                                        SQLUINTEGER hour) {
    SQL_INTERVAL_STRUCT interval{};
    interval.interval_type = type;
    interval.interval_sign = sign;
    interval.intval.day_second.day = day;
    interval.intval.day_second.hour = hour;
    return interval;
}

}  // namespace ks::test
