// TIMESTAMPADD and TIMESTAMPDIFF: calendar arithmetic without time zones.
#include <cstdint>
#include <limits>

#include "lib/dbc/datatypes/civilcalendar.h"
#include "lib/sqloperators/scalarfn.h"
#include "lib/sqloperators/scalarfn_call.h"

namespace ks::sql::scalar {

namespace {

// Adds an interval to a timestamp or counts the intervals between two. The interval code comes
// from the call's selector, not from its arguments, so the remaining arguments count from 0.
// Addition changes one field and lets the calendar normalise the whole, while the difference goes
// through seconds since 1970. The fraction of a second, in nanoseconds, travels beside the
// calendar fields in both.
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// Leaves out the fraction, which the callers must carry themselves.
ks::calendar::CivilDateTime Fields(const DBCTIMESTAMP& ts) {
    return {ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second};
}

// Seconds since 1970-01-01 00:00:00 of the calendar value.
std::int64_t Seconds(const DBCTIMESTAMP& ts) {
    // Normalising first lets fields beyond their range count correctly. 1970-01-02 01:00:00 gives
    // 86400 + 3600 = 90000.
    ks::calendar::CivilDateTime n = ks::calendar::Normalize(Fields(ts));
    std::int64_t days =
        ks::calendar::DaysFromCivil(n.year, static_cast<int>(n.month), static_cast<int>(n.day));
    return days * 86400 + n.hour * 3600 + n.minute * 60 + n.second;
}

// Adds `n` to the named field and normalises the sum; a fraction carries into
// the seconds. False when the interval code is unknown.
bool AddToField(int interval, std::int64_t n, ks::calendar::CivilDateTime* t,
                std::int64_t* fraction) {
    switch (interval) {
        case kTsiFracSecond:
            *fraction += n;
            // Whole seconds move out of the fraction before the remainder is taken: 999,999,999
            // plus 2 gives one second and fraction 1.
            t->second += *fraction / kNanosPerSecond;
            *fraction %= kNanosPerSecond;
            // A negative remainder borrows a second, as the fraction ends up in an unsigned field:
            // 0 minus 1 becomes 999,999,999 of the second before.
            if (*fraction < 0) {
                *fraction += kNanosPerSecond;
                t->second -= 1;
            }
            return true;
        case kTsiSecond:
            t->second += n;
            return true;
        case kTsiMinute:
            t->minute += n;
            return true;
        case kTsiHour:
            t->hour += n;
            return true;
        case kTsiDay:
            t->day += n;
            return true;
        case kTsiWeek:
            // Weeks and quarters have no field of their own and are added as 7 days and 3 months.
            // The sum is 64 bits wide, so no 32-bit count overflows it.
            t->day += 7 * n;
            return true;
        case kTsiMonth:
            t->month += n;
            return true;
        case kTsiQuarter:
            t->month += 3 * n;
            return true;
        case kTsiYear:
            t->year += n;
            return true;
        default:
            return false;
    }
}

void TimestampAdd(const Call& call) {
    std::int32_t n = 0;
    DBCTIMESTAMP ts{};
    if (!call.ReadInteger(0, &n) || !call.ReadTimestamp(1, &ts)) {
        return;
    }
    ks::calendar::CivilDateTime t = Fields(ts);
    std::int64_t fraction = ts.fraction;
    if (!AddToField(call.selector(), n, &t, &fraction)) {
        // An unknown interval code returns the timestamp as it was read, without normalising it.
        call.SetTimestamp(ts);
        return;
    }
    ks::calendar::CivilDateTime s = ks::calendar::Normalize(t);
    // The year must be tested before the cast below, which would silently wrap a year that 16 bits
    // cannot hold. The other fields are in their calendar ranges after Normalize.
    if (s.year < std::numeric_limits<std::int16_t>::min() ||
        s.year > std::numeric_limits<std::int16_t>::max()) {
        call.RangeError();
        return;
    }
    auto u16 = [](std::int64_t v) { return static_cast<std::uint16_t>(v); };
    call.SetTimestamp({static_cast<std::int16_t>(s.year), u16(s.month), u16(s.day), u16(s.hour),
                       u16(s.minute), u16(s.second), static_cast<std::uint32_t>(fraction)});
}

// Months, quarters and years have fixed lengths here, so their differences do not follow the
// calendar: 1 January to 1 March of a common year is 59 days, which is 1 month. Seconds use the
// default of 1.
std::int64_t SecondsPer(int interval) {
    switch (interval) {
        case kTsiMinute:
            return 60;
        case kTsiHour:
            return 3600;
        case kTsiDay:
            return 86400;
        case kTsiWeek:
            return 604800;
        case kTsiMonth:
            return 2592000;  // 30 days
        case kTsiQuarter:
            return 7776000;  // 90 days
        case kTsiYear:
            return 31536000;  // 365 days
        default:
            return 1;
    }
}

void TimestampDiff(const Call& call) {
    DBCTIMESTAMP ts1{};
    DBCTIMESTAMP ts2{};
    if (!call.ReadTimestamp(0, &ts1) || !call.ReadTimestamp(1, &ts2)) {
        return;
    }
    // Second timestamp minus first, so the result is negative when the second is the earlier one.
    // Fractions play no part except for the fractional interval.
    std::int64_t d = Seconds(ts2) - Seconds(ts1);
    if (call.selector() == kTsiFracSecond) {
        // The whole difference in nanoseconds, fractions included.
        std::int64_t fractions = std::int64_t{ts2.fraction} - std::int64_t{ts1.fraction};
        // Both bounds come to 3 seconds either way. The fractions can take back almost a second,
        // so 3 seconds may still fit 32 bits: 3,000,000,000 - 999,999,999 = 2,000,000,001. The
        // test also keeps the product below far from overflowing 64 bits.
        if (d > std::numeric_limits<std::int32_t>::max() / kNanosPerSecond + 1 ||
            d < std::numeric_limits<std::int32_t>::min() / kNanosPerSecond - 1) {
            call.RangeError();
            return;
        }
        call.SetWideInteger(d * kNanosPerSecond + fractions);
        return;
    }
    // Integer division truncates toward zero.
    call.SetWideInteger(d / SecondsPer(call.selector()));
}

}  // namespace

void IntervalFunction(const Call& call, int code) {
    // Tested before either function reads its arguments; the selector is not among the two.
    if (call.IsNull(0) || call.IsNull(1)) {
        call.SetNull();
    } else if (code == kFnTimestampAdd) {
        TimestampAdd(call);
    } else {
        TimestampDiff(call);
    }
}

}  // namespace ks::sql::scalar
