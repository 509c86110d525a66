// Calendar arithmetic of dates, times and timestamps with intervals, as
// plain civil arithmetic (no time zone, no daylight saving).
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/dbc/datatypes/value_types.h"

namespace ks::dbc {

// The sum of a date, time or timestamp and an interval in `result` (type and
// data). The interval's years, months, days, hours, minutes and seconds are
// added to the fields and the sum is normalised: fields out of range carry
// into the next larger field (months into years first; then days from the
// first of the month). A time counts from day zero of January 1900. The
// result is a date for a date plus a YEAR or MONTH interval, a time for a
// time plus an HOUR, MINUTE or SECOND interval, else a timestamp; a
// timestamp keeps its fraction. NULL when the year leaves 16 bits.
void AddIntervalToDate(const DBCDATE& date, const DBCINTERVAL& interval, DBCVALUE* result);
void AddIntervalToTime(const DBCTIME& time, const DBCINTERVAL& interval, DBCVALUE* result);
void AddIntervalToTimestamp(const DBCTIMESTAMP& timestamp, const DBCINTERVAL& interval,
                            DBCVALUE* result);

// Dates, times and timestamps the calendar and the clock have (February 29
// in leap years only, hours below 24, seconds below 60, fractions below one
// second). The checks register "22008" for any
// other and answer false; CheckDateTime passes values of other types.
bool CheckDate(DBCHANDLE queue, const DBCDATE& date);
bool CheckTime(DBCHANDLE queue, const DBCTIME& time);
bool CheckTimestamp(DBCHANDLE queue, const DBCTIMESTAMP& timestamp);
bool CheckDateTime(DBCHANDLE queue, const DBCVALUE& value);

// `left` minus `right` as a DAY interval.
DBCINTERVAL DaysBetween(const DBCDATE& left, const DBCDATE& right);

}  // namespace ks::dbc
