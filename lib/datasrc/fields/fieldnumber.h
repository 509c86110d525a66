// The numeric storage formats of the native types: DISPLAY digits with
// their signs, packed decimal, binary in either byte order, floating point,
// the mbp, CA-Realia and Informix forms.
#pragma once

#include <optional>

#include "lib/datasrc/fields/fieldconvert.h"

// Whether the native type is one of the formats below.
bool IsNumberFormat(int NativeType);
// The reader of the column's format: the field's number as a long (fewer
// than 10 digits, scale 0) or a double; NULL for content the format does
// not allow.
FieldReader NumberReaderOf(const DSCOLUMN_S& Column);
// Writes the number; "22003" "Value out of range " (the field cleared) when
// the field cannot hold it exactly enough.
void PutNumberLong(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                   std::int64_t Long);
void PutNumberDouble(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                     double Double);
// A number's text written exactly (no detour through a double); "22018"
// and the field unchanged when the text is no number.
void PutNumberText(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                   const KSTCHAR_T* Text, DBCLEN cText);
// The sign byte of a DISPLAY form whose negative zero lies apart from its
// zero in the order of the field's bytes, with other values between them:
// a sign zone over the first or the last digit, or a leading sign byte.
// Other forms have no negative zero, or have it right beside their zero.
struct NegativeZeroSign {
    bool first;  // the field's first byte, else its last
    bool zone;   // only the byte's zone is the sign
};
std::optional<NegativeZeroSign> ApartNegativeZeroSign(int NativeType);
// Writes the negative zero of such a form, the sign as the format writes a
// negative number's; false (the field unchanged) for a form without one.
bool PutNegativeZero(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column);
