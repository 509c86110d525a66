// Whether a column's place in the record can hold NULL: behind a
// null-indicator byte, or in a field whose empty image reads back as NULL
// (text, dates and times, a currency rate of zero, a date kept in a number,
// the formats that are never decoded). Any other field (numbers, bytes)
// stores NULL as its empty value and reads it back as that value.
#pragma once

#include "lib/datasrc/tables/dstable.h"

bool DSColumnHoldsNull(const DSCOLUMN_S& Column);

// A column declared nullable whose field cannot hold NULL becomes a column
// without NULLs whose NULL is written as the field's empty value.
void DSMarkEmptyForNull(DSCOLUMN_S& Column);
