// One column of a record buffer as a typed SQL value and back: decoding by
// the column's native type (and date subtype), encoding by the value's type.
// Decoding never reports: content that does not fit the format reads as
// NULL (or 0 where the column has no NULLs) and the reader answers false, so
// that the table layer, which knows the record, can name it. Encoding refuses what the field cannot
// hold ("22003" "Value out of range ", "22001" for text longer than its field, "HY000" "Data type
// mismatch", the text parsers' "22018") and leaves the field as it was.
#pragma once

#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/datatypes/value_types.h"

// Whether CHAR columns read without their trailing blanks, as VARCHAR.
extern DBCBOOL DSTreatCharAsVarchar;

// Bits of FIELDSETTINGS::flags, the open attributes of the same names.
constexpr KSBYTE_T DS_FLAG_ASCII_SIGN7 = 0x01;
constexpr KSBYTE_T DS_FLAG_OEM_TO_ANSI = 0x02;
constexpr KSBYTE_T DS_FLAG_EBCDIC = 0x04;
constexpr KSBYTE_T DS_FLAG_SIGN_EBCDIC = 0x08;

// The settings of an open table that the conversions read.
struct tagFIELDSETTINGS {
    KSBYTE_T null_character;  // fill byte of a NULL text field
    int y2ksplit;             // two-digit years below it are 20yy
    int base_century;         // century base of CYYMMDD dates
    KSBYTE_T flags;
};
using FIELDSETTINGS = tagFIELDSETTINGS;

struct tagCOLUMNDATA;

// The decoding of one field format, with what the column's definition fixes
// (format, sign convention, byte order) chosen beforehand; false when the
// field's content is no value of its format (a damaged record).
using FieldReader = bool (*)(const FIELDSETTINGS&, const tagCOLUMNDATA&, DBCVALUE*);
struct tagFIELDREADER {
    FieldReader read;
    bool to_date;  // a date subtype turns the number read into a date
};
using FIELDREADER = tagFIELDREADER;

// One column of an open table: its definition, its place in the record and
// the reader of its field, chosen when the table opens.
struct tagCOLUMNDATA {
    PDSCOLUMN_S column;
    KSBYTE_T* indicator;  // the null-indicator byte, or null
    KSBYTE_T* data;       // the field, or null when it lies outside the record
    FIELDREADER reader{};
};
using COLUMNDATA = tagCOLUMNDATA;
using PCOLUMNDATA = tagCOLUMNDATA*;

// Field to value: by native type, then by date subtype.
void GetNativeData(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                   DBCVALUE* Value);
// The reader GetNativeData takes for the column.
FIELDREADER FieldReaderOf(const DSCOLUMN_S& Column);
// Turns the number just read from a column with a date subtype into a date.
void GetNativeSubtypeData(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                          const COLUMNDATA& Column, DBCVALUE* Value);
// GetNativeData of a field inside the record, by the reader chosen for it;
// false when the field's content is no value of its format.
inline bool ReadNativeData(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings,
                           const COLUMNDATA& Column, const FIELDREADER& Reader, DBCVALUE* Value) {
    const bool read = Reader.read(Settings, Column, Value);
    if (Reader.to_date) {
        GetNativeSubtypeData(hMsgQueue, Settings, Column, Value);
    }
    return read;
}
// The value of a column that lies outside the record.
void GetEmptyData(const COLUMNDATA& Column, DBCVALUE* Value);
// An interval column (SQL types 101 to 113) stored as numeric subfields.
void GetIntervalData(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                     DBCVALUE* Value);
// Whether the native type belongs to the numeric class.
bool IsNumericNativeType(int NativeType);

// Value to field, by the value's type (NULL, long, double, character,
// binary, date, time, timestamp, interval).
void PutValue(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
              const DBCVALUE& Value);
void PutNull(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column);
void PutInteger(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                std::int32_t Long);
void PutDouble(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
               double Double);
void PutCharacter(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                  const KSTCHAR_T* Text, DBCLEN cText);
void PutBinary(DBCHANDLE hMsgQueue, const COLUMNDATA& Column, const KSBYTE_T* Bytes, DBCLEN cBytes);
void PutDate(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
             const DBCDATE& Date);
void PutTime(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
             const DBCTIME& Time);
void PutTimestamp(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                  const DBCTIMESTAMP& Timestamp);
void PutInterval(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                 const DBCINTERVAL& Interval);
