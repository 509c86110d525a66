// Dates kept as numbers in numeric fields (date subtypes), the temporal
// storage formats, and intervals stored as numeric subfields.
#pragma once

#include "lib/datasrc/fields/fieldconvert.h"

bool IsTemporalFormat(int NativeType);
// A date, time or timestamp field of a temporal storage format.
void GetTemporal(const COLUMNDATA& Column, DBCVALUE* Value);
void GetEmptyIntervalData(const DSCOLUMN_S& Column, DBCVALUE* Value);

// A date or timestamp whose month is not 1 to 12 or whose day is not 1 to
// 31 becomes NULL (February 30 passes).
void CheckDateValue(DBCVALUE* Value);

// The date layouts of numbers in numeric fields, one pair per date subtype
// (1 to 9, in this order): the date that a number of the layout's digits
// (above 0) stands for, before CheckDateValue, and the number of a date.
// Two-digit years lie in the century that "Y2KSplit" gives; CYYMMDD counts
// years from the table's base century; YYMMDD in a packed field of 7 digits
// counts them from 1900.
void GetDateYYYYMMDD(long Number, const FIELDSETTINGS& Settings, DBCDATE* Date);
void GetDateYYMMDD(long Number, const FIELDSETTINGS& Settings, DBCDATE* Date);
void GetDateYYYYDDD(long Number, const FIELDSETTINGS& Settings, DBCDATE* Date);
void GetDateYYDDD(long Number, const FIELDSETTINGS& Settings, DBCDATE* Date);
void GetDateDDMMYYYY(long Number, const FIELDSETTINGS& Settings, DBCDATE* Date);
void GetDateDDMMYY(long Number, const FIELDSETTINGS& Settings, DBCDATE* Date);
void GetDateDDDYYYY(long Number, const FIELDSETTINGS& Settings, DBCDATE* Date);
void GetDateDDDYY(long Number, const FIELDSETTINGS& Settings, DBCDATE* Date);
void GetDateCYYMMDD(long Number, const FIELDSETTINGS& Settings, DBCDATE* Date);
long PutDateYYYYMMDD(const DBCDATE& Date, const FIELDSETTINGS& Settings, const DSCOLUMN_S& Column);
long PutDateYYMMDD(const DBCDATE& Date, const FIELDSETTINGS& Settings, const DSCOLUMN_S& Column);
long PutDateYYYYDDD(const DBCDATE& Date, const FIELDSETTINGS& Settings, const DSCOLUMN_S& Column);
long PutDateYYDDD(const DBCDATE& Date, const FIELDSETTINGS& Settings, const DSCOLUMN_S& Column);
long PutDateDDMMYYYY(const DBCDATE& Date, const FIELDSETTINGS& Settings, const DSCOLUMN_S& Column);
long PutDateDDMMYY(const DBCDATE& Date, const FIELDSETTINGS& Settings, const DSCOLUMN_S& Column);
long PutDateDDDYYYY(const DBCDATE& Date, const FIELDSETTINGS& Settings, const DSCOLUMN_S& Column);
long PutDateDDDYY(const DBCDATE& Date, const FIELDSETTINGS& Settings, const DSCOLUMN_S& Column);
long PutDateCYYMMDD(const DBCDATE& Date, const FIELDSETTINGS& Settings, const DSCOLUMN_S& Column);

// The Btrieve DATE (day, month, year), TIME (hundredths, second, minute,
// hour) and TIMESTAMP (ticks of 100 ns since 0001-01-01, little-endian)
// fields.
void GetBtrieveDate(const KSBYTE_T* Bytes, DBCVALUE* Value);
void GetBtrieveTime(const KSBYTE_T* Bytes, DBCVALUE* Value);
void GetBtrieveTimestamp(const KSBYTE_T* Bytes, DBCVALUE* Value);
