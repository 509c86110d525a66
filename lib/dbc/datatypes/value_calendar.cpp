// Dates, times and timestamps plus intervals, their checks ("22008"), and days between two dates.
#include "lib/dbc/datatypes/value_calendar.h"

#include <cstdint>
#include <limits>

#include "lib/dbc/datatypes/civilcalendar.h"
#include "lib/dbc/datatypes/intwrap.h"
#include "lib/dbc/datatypes/value_errors.h"

namespace ks::dbc {

namespace {

using ks::calendar::CivilDateTime;

// Adds an interval to a date, time or timestamp by way of CivilDateTime: the fields are summed as
// they are, without carrying, and Store normalises the sum and narrows it into the result. Each
// AddInterval function picks the result type from the interval's leading field, not from the size
// of the sum. The interval's fraction takes no part. The Check functions stand apart: the
// additions do not call them, so a caller that needs valid input checks it first.
CivilDateTime Plus(CivilDateTime v, const DBCINTERVAL& iv) {
    v.year += iv.year;
    v.month += iv.month;
    v.day += iv.day;
    v.hour += iv.hour;
    v.minute += iv.minute;
    v.second += iv.second;
    return v;
}

// Writes the normalised sum as the given type; NULL when its year does not fit.
void Store(const CivilDateTime& sum, int type, std::uint32_t fraction, DBCVALUE* result) {
    CivilDateTime n = ks::calendar::Normalize(sum);
    // Tested before the narrowing, so that year 32768 gives NULL instead of wrapping to a negative
    // year. Only the type is written then; the data stays as it was.
    if (n.year < std::numeric_limits<std::int16_t>::min() ||
        n.year > std::numeric_limits<std::int16_t>::max()) {
        result->type = DBC_VALUE_NULL;
        return;
    }
    auto year = static_cast<std::int16_t>(n.year);
    auto u16 = [](std::int64_t v) { return static_cast<std::uint16_t>(v); };
    result->type = type;
    switch (type) {
        case DBC_VALUE_DATE:
            result->data.d = {year, u16(n.month), u16(n.day)};
            break;
        case DBC_VALUE_TIME:
            // The date part is dropped, so a time wraps around midnight: 23:00:00 plus 2 hours
            // gives 01:00:00.
            result->data.t = {u16(n.hour), u16(n.minute), u16(n.second)};
            break;
        default:
            result->data.ts = {year,          u16(n.month),  u16(n.day), u16(n.hour),
                               u16(n.minute), u16(n.second), fraction};
            break;
    }
}

CivilDateTime FromDate(const DBCDATE& d) {
    return {d.year, d.month, d.day, 0, 0, 0};
}

}  // namespace

void AddIntervalToDate(const DBCDATE& date, const DBCINTERVAL& interval, DBCVALUE* result) {
    // A DAY interval already turns the date into a timestamp at midnight. With whole months the
    // day is kept and then carried: 2023-01-31 plus one month is February 31, which becomes
    // 2023-03-03.
    bool whole_months = interval.start == DBC_INTERVAL_MONTH || interval.start == DBC_INTERVAL_YEAR;
    Store(Plus(FromDate(date), interval), whole_months ? DBC_VALUE_DATE : DBC_VALUE_TIMESTAMP, 0,
          result);
}

void AddIntervalToTime(const DBCTIME& time, const DBCINTERVAL& interval, DBCVALUE* result) {
    // Relies on the field codes rising from SECOND (1) to YEAR (6).
    bool within_day = interval.start <= DBC_INTERVAL_HOUR;
    // Starting at day zero, one added day gives January 1, 1900.
    CivilDateTime start{1900, 1, 0, time.hour, time.minute, time.second};
    Store(Plus(start, interval), within_day ? DBC_VALUE_TIME : DBC_VALUE_TIMESTAMP, 0, result);
}

void AddIntervalToTimestamp(const DBCTIMESTAMP& ts, const DBCINTERVAL& interval, DBCVALUE* result) {
    CivilDateTime start{ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second};
    Store(Plus(start, interval), DBC_VALUE_TIMESTAMP, ts.fraction, result);
}

namespace {

// Answers false so that a check can put it behind ||, where it runs only after a failed test.
bool Refused(DBCHANDLE queue) {
    RegisterValueError(queue, "22008", "Datetime field overflow");
    return false;
}

}  // namespace

bool CheckDate(DBCHANDLE queue, const DBCDATE& date) {
    return ks::calendar::IsCalendarDate(date.year, date.month, date.day) || Refused(queue);
}

bool CheckTime(DBCHANDLE queue, const DBCTIME& time) {
    return ks::calendar::IsClockTime(time.hour, time.minute, time.second) || Refused(queue);
}

bool CheckTimestamp(DBCHANDLE queue, const DBCTIMESTAMP& ts) {
    return (ks::calendar::IsCalendarDate(ts.year, ts.month, ts.day) &&
            ks::calendar::IsClockTime(ts.hour, ts.minute, ts.second) &&
            ts.fraction < 1000000000u) ||
           Refused(queue);
}

bool CheckDateTime(DBCHANDLE queue, const DBCVALUE& value) {
    switch (value.type) {
        case DBC_VALUE_DATE:
            return CheckDate(queue, value.data.d);
        case DBC_VALUE_TIME:
            return CheckTime(queue, value.data.t);
        case DBC_VALUE_TIMESTAMP:
            return CheckTimestamp(queue, value.data.ts);
        default:
            return true;
    }
}

DBCINTERVAL DaysBetween(const DBCDATE& left, const DBCDATE& right) {
    // The earlier operand comes first: 2024-03-01 minus 2024-02-28 gives 2.
    std::int64_t days = ks::calendar::DaysBetween(FromDate(right), FromDate(left));
    return {DBC_INTERVAL_DAY, DBC_INTERVAL_DAY, 0, 0, ks::math::WrapToInt32(days), 0, 0, 0, 0};
}

}  // namespace ks::dbc
