// unity: alone
// Reading a field: the dispatch by native type, text and bytes, the named
// field types, and the empty value of a column outside the record.
#include <cstdint>
#include <cstring>

#include "lib/datasrc/fields/fieldconvert.h"
#include "lib/datasrc/fields/fielddate.h"
#include "lib/datasrc/fields/fieldnumber.h"
#include "lib/datasrc/tables/dscodes.h"

// Turns the raw bytes of one column into a DBCVALUE. FieldReaderOf picks a reader from the
// column's native type, and from its SQL type or length where those matter; GetNativeData runs
// that choice through ReadNativeData, or turns to GetEmptyData when there are no bytes. Text and
// binary values point into the record instead of copying it, so they hold only while that buffer
// keeps its content. This flag is shared by all callers: at DBC_BOOL_FALSE, ReadText returns CHAR
// columns at full length, blanks included.
DBCBOOL DSTreatCharAsVarchar = DBC_BOOL_TRUE;

namespace {

// Clears the whole union first, so nothing of an earlier value stays behind; the setters below
// therefore call it before they fill in their own member.
void SetType(DBCVALUE* value, int type) {
    std::memset(&value->data, 0, sizeof(value->data));
    value->type = type;
}

// Whether the eight bytes at `bytes` are blanks.
bool EightBlanks(const KSBYTE_T* bytes) {
    constexpr std::uint64_t kBlanks = 0x2020202020202020;
    std::uint64_t word = 0;
    // Copied because the address may have any alignment; byte order does not matter, as all eight
    // bytes compared are the same.
    std::memcpy(&word, bytes, sizeof word);
    return word == kBlanks;
}

// The length less trailing blanks and NULs; a field's padding of blanks
// is passed eight bytes at a time.
DBCLEN TrimmedLength(const KSBYTE_T* bytes, DBCLEN length) {
    constexpr DBCLEN kEight = 8;
    // With 3 letters and 17 blanks, length goes 20, 12, 4 here, and the loop below takes it to 3.
    // A NUL among the last eight bytes ends this loop early and leaves the rest to the bytewise
    // one.
    while (length >= kEight && EightBlanks(bytes + length - kEight)) {
        length -= kEight;
    }
    while (length > 0 && (bytes[length - 1] == ' ' || bytes[length - 1] == '\0')) {
        --length;
    }
    return length;
}

void SetText(DBCVALUE* value, KSBYTE_T* bytes, DBCLEN length) {
    SetType(value, DBC_VALUE_CHAR);
    value->data.string.data = reinterpret_cast<KSCHAR_T*>(bytes);
    value->data.string.length = length;
}

void SetBinary(DBCVALUE* value, KSBYTE_T* bytes, DBCLEN length) {
    SetType(value, DBC_VALUE_BINARY);
    value->data.binary.data = bytes;
    value->data.binary.length = length;
}

void SetLong(DBCVALUE* value, std::int32_t number) {
    SetType(value, DBC_VALUE_INTEGER);
    value->data.i = number;
}

void SetDouble(DBCVALUE* value, double number) {
    SetType(value, DBC_VALUE_DOUBLE);
    value->data.f = number;
}

// A trimmed text, NULL when it comes out empty and `empty_is_null`.
void TrimmedText(DBCVALUE* value, KSBYTE_T* bytes, DBCLEN length, bool empty_is_null) {
    DBCLEN trimmed = TrimmedLength(bytes, length);
    if (trimmed == 0 && empty_is_null) {
        SetType(value, DBC_VALUE_NULL);
    } else {
        SetText(value, bytes, trimmed);
    }
}

bool ReadText(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    const DSCOLUMN_S& column = *c.column;
    // Only CHAR columns follow the flag; text of other SQL types is trimmed whatever it says.
    if (column.sqltype == DBC_SQL_CHAR && DSTreatCharAsVarchar == DBC_BOOL_FALSE) {
        SetText(value, c.data, column.length);
        // Untrimmed text is NULL only when the column has no length; a field full of blanks stays
        // a text of blanks.
        if (column.length == 0 && column.nullable != 0) {
            SetType(value, DBC_VALUE_NULL);
        }
        return true;
    }
    // Behind an indicator byte (a temporary table's columns) an empty text
    // is a value: the indicator tells null.
    TrimmedText(value, c.data, column.length, column.nullable != 0 && column.indicator == 0);
    return true;
}

bool ReadBytes(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    SetBinary(value, c.data, c.column->length);
    return true;
}

bool ReadCurrencySymbol(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    const DSCOLUMN_S& column = *c.column;
    // At most the first four bytes count, so a longer column's remaining bytes are ignored. Unlike
    // ReadText, this does not look at the indicator.
    TrimmedText(value, c.data, column.length < 4 ? column.length : 4, column.nullable != 0);
    return true;
}

bool ReadString(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    const DSCOLUMN_S& column = *c.column;
    // Precision caps the text even when the field is longer: precision 10 in a field of 12 reads
    // 10 bytes. Blank text is NULL here even for a column declared without NULLs.
    TrimmedText(value, c.data, column.precision < column.length ? column.precision : column.length,
                true);
    return true;
}

// BLOB and text field columns: no value is produced.
bool ReadNothing(const FIELDSETTINGS& /*s*/, const COLUMNDATA& /*c*/, DBCVALUE* /*value*/) {
    // The value keeps whatever the caller had in it, which is why FieldReaderOf treats this reader
    // apart.
    return true;
}

bool ReadTinyint(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    SetLong(value, c.data[0]);
    return true;
}

bool ReadByte(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    SetBinary(value, c.data, 1);
    return true;
}

bool ReadNull(const FIELDSETTINGS& /*s*/, const COLUMNDATA& /*c*/, DBCVALUE* value) {
    SetType(value, DBC_VALUE_NULL);
    return true;
}

std::int32_t LittleEndian(const KSBYTE_T* bytes, int count) {
    std::uint32_t bits = 0;
    // Runs from the last byte to the first, so the result is the same on hosts of either byte
    // order.
    for (int i = count; i-- > 0;) {
        bits = (bits << 8) | bytes[i];
    }
    if (count == 2) {
        // The narrowing brings in the sign: bytes FE FF give 0xFFFE, which becomes -2 rather than
        // 65534.
        return static_cast<std::int16_t>(bits);
    }
    return static_cast<std::int32_t>(bits);
}

double DoubleAt(const KSBYTE_T* bytes) {
    double number = 0;
    // Taken in the host's own byte order, unlike the integers above; the copy allows for an
    // unaligned field.
    std::memcpy(&number, bytes, sizeof number);
    return number;
}

bool ReadShort(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    SetLong(value, LittleEndian(c.data, 2));
    return true;
}

bool ReadLong(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    SetLong(value, LittleEndian(c.data, 4));
    return true;
}

bool ReadDouble(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    SetDouble(value, DoubleAt(c.data));
    return true;
}

bool ReadCurrencyRate(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    double number = DoubleAt(c.data);
    // A stored rate of zero stands for no rate when the column allows NULLs; otherwise it is
    // returned as 0.
    if (number == 0.0 && c.column->nullable != 0) {
        SetType(value, DBC_VALUE_NULL);
    } else {
        SetDouble(value, number);
    }
    return true;
}

bool ReadTemporal(const FIELDSETTINGS& /*s*/, const COLUMNDATA& c, DBCVALUE* value) {
    GetTemporal(c, value);
    return true;
}

// Whether the named field fits its column's length.
bool FitsField(const DSCOLUMN_S& column) {
    // The readers for shorts, longs and doubles load a fixed number of bytes without looking at
    // the length, so this test has to come before they are chosen. A column longer than needed
    // passes.
    DBCLEN needed = DSGetNativeLength(column.nativetype, column.precision, column.scale);
    return column.length >= needed;
}

FieldReader NamedNumberReader(const DSCOLUMN_S& column) {
    if (!FitsField(column)) {
        // Too short a column reads as NULL for every record, even when declared without NULLs.
        return ReadNull;
    }
    switch (column.nativetype) {
        case DS_NATIVE_CHAINID:
        case DS_NATIVE_CURRENCY:
        case DS_NATIVE_INTEGER:
            return ReadShort;
        case DS_NATIVE_LONG:
        case DS_NATIVE_RECID:
            return ReadLong;
        case DS_NATIVE_AMOUNT:
        case DS_NATIVE_DOUBLE:
            return ReadDouble;
        default:
            // Only the currency rate gets here, since ReaderOf lists the types it passes on. A
            // type added there needs its own case here, or it is read as a rate.
            return ReadCurrencyRate;
    }
}

FieldReader ReaderOf(const DSCOLUMN_S& column) {
    int native = column.nativetype;
    switch (native) {
        case DS_NATIVE_TEXT:
            return ReadText;
        case DS_NATIVE_BYTES:
        case DS_NATIVE_LARGE_OBJECT:
            return ReadBytes;
        case DS_NATIVE_CURRENCYSYMBOL:
            return ReadCurrencySymbol;
        case DS_NATIVE_STRING:
            return ReadString;
        case DS_NATIVE_BLOB:
        case DS_NATIVE_TEXTFIELD:
            return ReadNothing;
        case DS_NATIVE_BYTE:
            // The same stored byte is a number or a one-byte binary value, depending on the SQL
            // type.
            return column.sqltype == DBC_SQL_TINYINT ? ReadTinyint : ReadByte;
        case DS_NATIVE_CHAINID:
        case DS_NATIVE_CURRENCY:
        case DS_NATIVE_INTEGER:
        case DS_NATIVE_LONG:
        case DS_NATIVE_RECID:
        case DS_NATIVE_AMOUNT:
        case DS_NATIVE_DOUBLE:
        case DS_NATIVE_CURRENCYRATE:
            return NamedNumberReader(column);
        default:
            if (IsNumberFormat(native)) {
                return NumberReaderOf(column);
            }
            // A native type that no case or format test knows reads as NULL.
            return IsTemporalFormat(native) ? ReadTemporal : ReadNull;
    }
}

}  // namespace

bool IsNumericNativeType(int NativeType) {
    // Wider than IsNumberFormat, which stops at 30: types such as 32, 50 and 84 are numeric here
    // too. GetEmptyData relies on this to choose a zero.
    return (NativeType >= 10 && NativeType <= 32) || NativeType == 50 || NativeType == 52 ||
           NativeType == 53 || NativeType == 54 || NativeType == 58 || NativeType == 59 ||
           NativeType == 60 || NativeType == 61 || NativeType == 80 || NativeType == 84;
}

FIELDREADER FieldReaderOf(const DSCOLUMN_S& Column) {
    FieldReader read = ReaderOf(Column);
    // The choice depends on the column description alone, so one result serves all records while
    // that stays unchanged. The flag marks a column with a subtype, but not under ReadNothing,
    // which leaves no value to work on.
    return {read, Column.subtype != 0 && read != ReadNothing};
}

void GetNativeData(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                   DBCVALUE* Value) {
    if (Column.data == nullptr) {
        GetEmptyData(Column, Value);
        return;
    }
    ReadNativeData(hMsgQueue, Settings, Column, FieldReaderOf(*Column.column), Value);
}

void GetEmptyData(const COLUMNDATA& Column, DBCVALUE* Value) {
    const DSCOLUMN_S& column = *Column.column;
    if (column.nullable != 0) {
        SetType(Value, DBC_VALUE_NULL);
        return;
    }
    // Tested before the native type, because intervals are stored in numeric formats: an interval
    // column of native type 10 would otherwise come out as the integer 0.
    if (column.sqltype >= 101 && column.sqltype <= 113) {
        GetEmptyIntervalData(column, Value);
        return;
    }
    switch (column.nativetype) {
        case 1:
        case 2:
        case 55:
        case 62:
        case 63:
        case 85:
            // The data pointer is null here, so users of the value must go by its length.
            SetText(Value, nullptr, 0);
            return;
        case 4:
        case 51:
        case 65:
        case 66:
            SetBinary(Value, nullptr, 0);
            return;
        case 40:
        case 56:
        case 81:
            // Only the type is set; year, month and day all stay zero.
            SetType(Value, DBC_VALUE_DATE);
            return;
        case 41:
        case 64:
        case 82:
            SetType(Value, DBC_VALUE_TIME);
            return;
        case 42:
        case 57:
        case 83:
            SetType(Value, DBC_VALUE_TIMESTAMP);
            return;
        default:
            // Numeric columns give the integer 0, even in formats whose filled fields read as
            // doubles or decimals. Other types give DBC_VALUE_NO_DATA, which is distinct from
            // NULL.
            SetType(Value,
                    IsNumericNativeType(column.nativetype) ? DBC_VALUE_INTEGER : DBC_VALUE_NO_DATA);
            return;
    }
}
