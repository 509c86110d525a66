// Interval borders, their text layouts and kinds, the sign and the normalisation of the fields.
#include "lib/dbc/datatypes/interval.h"

#include "lib/dbc/datatypes/intwrap.h"

namespace ks::dbc {

namespace {

// The fields during normalisation, wide enough that no step overflows.
struct Fields {
    std::int64_t year, month, day, hour, minute, second, fraction;
};

// The first field that is not zero, from the leading one down, decides: 0 days, -1 hour, 30
// minutes is negative. An interval of all zeros counts as positive; 0 is kept for invalid borders.
int SignOf(IntervalKind kind, const Fields& f) {
    switch (kind) {
        case IntervalKind::kYearMonth:
            return f.year < 0 || (f.year == 0 && f.month < 0) ? -1 : 1;
        case IntervalKind::kDayTime:
            for (std::int64_t leading : {f.day, f.hour, f.minute}) {
                if (leading != 0) {
                    return leading < 0 ? -1 : 1;
                }
            }
            return f.second < 0 || (f.second == 0 && f.fraction < 0) ? -1 : 1;
        case IntervalKind::kInvalid:
            break;
    }
    return 0;
}

Fields Widen(const DBCINTERVAL& iv) {
    return {iv.year, iv.month, iv.day, iv.hour, iv.minute, iv.second, iv.fraction};
}

// Moves whole multiples of `unit` from `lower` into `higher` once `lower`
// leaves the range that one unit less than `unit` spans (-limit..unit-1).
void Carry(std::int64_t& lower, std::int64_t& higher, std::int64_t unit, std::int64_t limit) {
    // Division truncates toward zero, so the remainder keeps its sign: 125 seconds become 2
    // minutes 5 seconds, -125 become -2 minutes -5 seconds.
    if (lower >= unit || lower < -limit) {
        higher += lower / unit;
        lower %= unit;
    }
}

// Borrows from `higher` until `lower` has the sign `sign`.
void Align(int sign, std::int64_t& lower, std::int64_t& higher, std::int64_t unit) {
    // Expects `lower` to be within one unit already, so that a single borrow is enough. With a
    // positive sign, 1 day -2 hours becomes 0 days 22 hours; with a negative one, -1 day 2 hours
    // becomes 0 days -22 hours.
    if (sign < 0) {
        while (lower > 0) {
            higher += 1;
            lower -= unit;
        }
    } else {
        while (lower < 0) {
            higher -= 1;
            lower += unit;
        }
    }
}

void NormalizeYearMonth(int start, Fields& f) {
    if (f.month > 11 || f.month < -11) {
        f.year += f.month / 12;
        f.month %= 12;
    }
    // The sign is taken after the carry, which may have changed the year. 2 years -3 months is
    // positive and becomes 1 year 9 months.
    Align(SignOf(IntervalKind::kYearMonth, f), f.month, f.year, 12);
    // Without a year in the borders the years go back into the months: 1 year 9 months is stored
    // as 21 months.
    if (start == DBC_INTERVAL_MONTH) {
        f.month += f.year * 12;
        f.year = 0;
    }
}

void NormalizeDayTime(int start, Fields& f) {
    // Carries run from the smallest unit up, so that each step sees what the one before it added.
    Carry(f.second, f.minute, 60, 59);
    Carry(f.minute, f.hour, 60, 59);
    Carry(f.hour, f.day, 24, 23);
    // Must follow the carries: 1 minute -90 seconds looks positive by its minute, but carries to 0
    // minutes -30 seconds and is negative.
    int sign = SignOf(IntervalKind::kDayTime, f);
    // Again from the smallest unit up, since a borrow can push the next field to the wrong sign,
    // which the following call then repairs.
    Align(sign, f.second, f.minute, 60);
    Align(sign, f.minute, f.hour, 60);
    Align(sign, f.hour, f.day, 24);
    // Units above the leading field are folded downward, largest first, so each step passes on the
    // sum of those before. With minutes leading, 1 day 2 hours 5 minutes becomes 26 hours 5
    // minutes, then 1565 minutes.
    if (start < DBC_INTERVAL_DAY) {
        f.hour += f.day * 24;
        f.day = 0;
    }
    if (start < DBC_INTERVAL_HOUR) {
        f.minute += f.hour * 60;
        f.hour = 0;
    }
    if (start == DBC_INTERVAL_SECOND) {
        f.second += f.minute * 60;
        f.minute = 0;
    }
}

// Each row gives the two borders, the text pattern and the field its first number fills. Every row
// that ends in seconds takes a fraction as well; a pattern with more than five numbers would
// outgrow the array in ReadFields.
constexpr IntervalLayout kLayouts[] = {
    {DBC_INTERVAL_YEAR, DBC_INTERVAL_YEAR, "%d", kYearField},
    {DBC_INTERVAL_MONTH, DBC_INTERVAL_MONTH, "%d", kMonthField},
    {DBC_INTERVAL_DAY, DBC_INTERVAL_DAY, "%d", kDayField},
    {DBC_INTERVAL_HOUR, DBC_INTERVAL_HOUR, "%d", kHourField},
    {DBC_INTERVAL_MINUTE, DBC_INTERVAL_MINUTE, "%d", kMinuteField},
    {DBC_INTERVAL_SECOND, DBC_INTERVAL_SECOND, "%d.%d", kSecondField},
    {DBC_INTERVAL_YEAR, DBC_INTERVAL_MONTH, "%d-%d", kYearField},
    {DBC_INTERVAL_DAY, DBC_INTERVAL_HOUR, "%d %d", kDayField},
    {DBC_INTERVAL_DAY, DBC_INTERVAL_MINUTE, "%d %d:%d", kDayField},
    {DBC_INTERVAL_DAY, DBC_INTERVAL_SECOND, "%d %d:%d:%d.%d", kDayField},
    {DBC_INTERVAL_HOUR, DBC_INTERVAL_MINUTE, "%d:%d", kHourField},
    {DBC_INTERVAL_HOUR, DBC_INTERVAL_SECOND, "%d:%d:%d.%d", kHourField},
    {DBC_INTERVAL_MINUTE, DBC_INTERVAL_SECOND, "%d:%d.%d", kMinuteField},
};

}  // namespace

// Returns a reference so that ReadFields can store through it. Any number not listed means the
// fraction, which is how the number after the seconds gets there.
std::int32_t& FieldOfInterval(DBCINTERVAL& interval, int field) {
    switch (field) {
        case kYearField:
            return interval.year;
        case kMonthField:
            return interval.month;
        case kDayField:
            return interval.day;
        case kHourField:
            return interval.hour;
        case kMinuteField:
            return interval.minute;
        case kSecondField:
            return interval.second;
        default:
            return interval.fraction;
    }
}

// Both borders must match exactly. The result points into the constant table, so it stays valid
// and is not to be freed.
const IntervalLayout* LayoutOfInterval(int start, int end) {
    for (const IntervalLayout& layout : kLayouts) {
        if (layout.start == start && layout.end == end) {
            return &layout;
        }
    }
    return nullptr;
}

// Looks only at which side of the month/day boundary each border lies; the order of the two is not
// checked here.
IntervalKind KindOfInterval(int start, int end) {
    if (start >= DBC_INTERVAL_MONTH && end >= DBC_INTERVAL_MONTH) {
        return IntervalKind::kYearMonth;
    }
    if (start <= DBC_INTERVAL_DAY && end <= DBC_INTERVAL_DAY) {
        return IntervalKind::kDayTime;
    }
    return IntervalKind::kInvalid;
}

// Judges the fields as stored, without normalising them first.
int GetIntervalSign(const DBCINTERVAL& interval) {
    return SignOf(KindOfInterval(interval.start, interval.end), Widen(interval));
}

void NormalizeInterval(DBCINTERVAL* interval) {
    Fields f = Widen(*interval);
    switch (KindOfInterval(interval->start, interval->end)) {
        case IntervalKind::kYearMonth:
            NormalizeYearMonth(interval->start, f);
            break;
        case IntervalKind::kDayTime:
            NormalizeDayTime(interval->start, f);
            break;
        case IntervalKind::kInvalid:
            // Leaves before the write-back, so an interval with invalid borders is unchanged.
            return;
    }
    using ks::math::WrapToInt32;
    // Folding can exceed 32 bits even when the input fitted: 100000 days led by seconds are
    // 8640000000 seconds. The fraction is not written back because no step changes it.
    interval->year = WrapToInt32(f.year);
    interval->month = WrapToInt32(f.month);
    interval->day = WrapToInt32(f.day);
    interval->hour = WrapToInt32(f.hour);
    interval->minute = WrapToInt32(f.minute);
    interval->second = WrapToInt32(f.second);
}

}  // namespace ks::dbc
