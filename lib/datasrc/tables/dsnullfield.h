// Whether a column's place in the record can hold NULL: behind a
// null-indicator byte, or in a field whose empty image reads back as NULL
// (text, dates and times, a currency rate of zero, a date kept in a number,
// the formats that are never decoded). Any other field (numbers, bytes)
// stores NULL as its empty value and reads it back as that value.
#pragma once

#include "lib/datasrc/tables/dstable.h"

bool DSColumnHoldsNull(const DSCOLUMN_S& Column);

// A column declared nullable whose field cannot hold NULL becomes a column
// without NULLs whose NULL is written as the field's empty value (the
// relative record number, which has no field, stays as it is).
void DSMarkEmptyForNull(DSCOLUMN_S& Column);
// The same for every column of a table that CREATE TABLE describes.
void DSMarkEmptyForNullColumns(DSTABLE_S& Table);

// Whether a field whose content is no value of its format reads as NULL
// (the column was declared nullable) rather than as 0.
inline bool DSDamagedReadsAsNull(const DSCOLUMN_S& Column) {
    return Column.nullable != 0 || Column.emptyfornull != 0;
}
