// Dates kept as numbers in numeric fields (date subtypes), the temporal
// storage formats, and intervals stored as numeric subfields.
#pragma once

#include "lib/datasrc/fields/fieldconvert.h"

bool IsTemporalFormat(int NativeType);
// A date, time or timestamp field of a temporal storage format.
void GetTemporal(const COLUMNDATA& Column, DBCVALUE* Value);
void GetEmptyIntervalData(const DSCOLUMN_S& Column, DBCVALUE* Value);
