// Interval borders and the normalisation of interval fields.
#pragma once

#include <cstdint>
#include <string_view>

#include "lib/dbc/datatypes/value_types.h"

namespace ks::dbc {

enum class IntervalKind {
    kInvalid,    // a leading year or month with a trailing day, hour, minute or second
    kYearMonth,  // both borders YEAR or MONTH
    kDayTime,    // both borders DAY or below
};

IntervalKind KindOfInterval(int start, int end);

// The fields of an interval in the order its text writes them.
enum IntervalField {
    kYearField,
    kMonthField,
    kDayField,
    kHourField,
    kMinuteField,
    kSecondField,
    kFractionField
};

std::int32_t& FieldOfInterval(DBCINTERVAL& interval, int field);

// How an interval of a valid pair of borders is written: a pattern of
// numbers ("%d") and separators ("-" between years and months, a blank after
// the days, ":" between hours, minutes and seconds, "." before the fraction)
// whose first number is the field `first`. Fewer numbers than the pattern has
// fill the leading fields: each shorter form is a leading part of the
// pattern.
struct IntervalLayout {
    std::int16_t start;
    std::int16_t end;
    std::string_view pattern;
    IntervalField first;
};

// The layout of the borders, or null for an invalid pair.
const IntervalLayout* LayoutOfInterval(int start, int end);

// -1 or 1 by the interval's leading non-zero field (zero length counts as
// positive); 0 for invalid borders.
int GetIntervalSign(const DBCINTERVAL& interval);

// Carries overflowing fields into the next larger one, gives all fields the
// interval's sign and folds fields above `start` into the leading field. The
// fraction is never carried; invalid borders are left alone. Arithmetic wraps
// at 32 bits.
void NormalizeInterval(DBCINTERVAL* interval);

}  // namespace ks::dbc
