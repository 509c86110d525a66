// unity: alone
// Writing a value into a field: the dispatch by value type and native type,
// text and bytes, the named field types and the empty image of NULL.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "lib/cobol/fieldcodec.h"
#include "lib/datasrc/fields/fieldconvert.h"
#include "lib/datasrc/fields/fielddate.h"
#include "lib/datasrc/fields/fieldnumber.h"
#include "lib/datasrc/tables/dscodes.h"
#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/datatypes/value_decimal.h"

namespace {

// Stores a value in the bytes of a record field. PutValue picks a writer by the value's type, and
// that writer picks the stored form by the column's native type. The paths cross: decimals go
// through PutCharacter or PutDouble, numeric text may go through PutDouble, and a NULL number is
// written by PutInteger as zero. The small helpers at the top compare length and range with the
// field before they touch it, so a value they refuse leaves the old bytes in place. The writers
// return nothing; a refusal shows only as a message in the queue.
void Mismatch(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "HY000", 1, DBC_ERROR, "Data type mismatch");
}
void OutOfRange(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "22003", 1, DBC_ERROR, "Value out of range ");
}
void RightTruncation(DBCHANDLE queue) {
    DBCRegisterMsgS(queue, "22001", 1, DBC_ERROR, "String data, right truncation ");
}

// The column length must not be negative: the cast would make it a huge size that passes the
// length checks below.
std::size_t Length(const COLUMNDATA& c) {
    return static_cast<std::size_t>(c.column->length);
}

// These types are padded with blanks by PutCharacter, and PutExact hands them a decimal as text.
bool IsTextType(int native) {
    return native == DS_NATIVE_TEXT || native == DS_NATIVE_CURRENCYSYMBOL ||
           native == DS_NATIVE_STRING;
}

// A number's text left-aligned in a blank text field; refused when it does not fit.
void PutNumberText(DBCHANDLE queue, const COLUMNDATA& c, const char* text, std::size_t count) {
    // A number is never cut, since lost digits would change its value: "12345" for a field of 4
    // bytes is refused, not stored as "1234".
    if (count > Length(c)) {
        OutOfRange(queue);
        return;
    }
    std::memset(c.data, ' ', Length(c));
    std::memcpy(c.data, text, count);
}

// Stores the low 2 or 4 bytes, lowest first, whatever the byte order of the machine: 258 in two
// bytes becomes 02 01, and -2 becomes FE FF. Any `bytes` other than 2 gets the 32-bit limits. A
// field longer than `bytes` keeps its remaining bytes.
void PutLittleEndian(DBCHANDLE queue, const COLUMNDATA& c, std::int64_t number, int bytes) {
    std::int64_t low = bytes == 2 ? std::numeric_limits<std::int16_t>::min()
                                  : std::numeric_limits<std::int32_t>::min();
    std::int64_t high = bytes == 2 ? std::numeric_limits<std::int16_t>::max()
                                   : std::numeric_limits<std::int32_t>::max();
    // Both limits belong to the range: two bytes take -32768 to 32767, so 40000 is refused here
    // instead of wrapping to a negative number.
    if (Length(c) < static_cast<std::size_t>(bytes) || number < low || number > high) {
        OutOfRange(queue);
        return;
    }
    // Shifting the unsigned copy gives the two's complement bytes of a negative number without
    // depending on a signed shift.
    auto bits = static_cast<std::uint64_t>(number);
    for (int i = 0; i < bytes; ++i) {
        c.data[i] = static_cast<KSBYTE_T>(bits >> (8 * i));
    }
}

// `bytes` must be 4 or 8, as every size but 4 is copied straight from the 8-byte double. The bytes
// are stored in the machine's own order, unlike those of PutLittleEndian.
void PutFloat(DBCHANDLE queue, const COLUMNDATA& c, double number, std::size_t bytes) {
    if (Length(c) < bytes) {
        OutOfRange(queue);
        return;
    }
    if (bytes == 4) {
        // Only finite numbers are tested; an infinity or NaN has a single-precision form of its
        // own and goes through the cast. The test must come before the cast, which is undefined
        // for a finite number beyond the range of float.
        if (std::isfinite(number) && !ks::cobol::FitsSingle(number)) {
            OutOfRange(queue);
            return;
        }
        auto narrow = static_cast<float>(number);
        std::memcpy(c.data, &narrow, bytes);
    } else {
        std::memcpy(c.data, &number, bytes);
    }
}

// Text or bytes copied into a field filled with `fill`; a text already in
// the field only has the rest after it filled.
void PutBytes(DBCHANDLE queue, const COLUMNDATA& c, const KSBYTE_T* bytes, std::size_t count,
              std::size_t significant, KSBYTE_T fill) {
    std::size_t length = Length(c);
    // `significant` is the part that may not be lost, `count` all that was given. With a field of
    // 8, a text of 10 characters ending in 5 blanks has 5 significant ones and is stored cut to 8;
    // with 9 significant ones it is refused.
    if (significant > length) {
        RightTruncation(queue);
        return;
    }
    std::size_t copied = count < length ? count : length;
    // When the source is the field itself, filling the whole field first would wipe the text
    // before it could be copied.
    if (bytes == c.data) {
        std::memset(c.data + copied, fill, length - copied);
        return;
    }
    std::memset(c.data, fill, length);
    // `bytes` may be null when nothing is to be copied, and memmove must not be given a null
    // pointer even for zero bytes.
    if (copied > 0) {
        std::memmove(c.data, bytes, copied);
    }
}

}  // namespace

void PutInteger(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                std::int32_t Long) {
    int native = Column.column->nativetype;
    switch (native) {
        case DS_NATIVE_TEXT:
        case DS_NATIVE_STRING: {
            char text[16];
            // The longest text, "-2147483648", has 11 characters, so the buffer always suffices.
            // to_chars writes no terminating zero; the length comes from the returned end pointer.
            auto result = std::to_chars(text, text + sizeof text, Long);
            PutNumberText(hMsgQueue, Column, text, static_cast<std::size_t>(result.ptr - text));
            return;
        }
        case DS_NATIVE_COMP1:
            PutFloat(hMsgQueue, Column, Long, 4);
            return;
        case DS_NATIVE_COMP2:
        case DS_NATIVE_AMOUNT:
        case DS_NATIVE_CURRENCYRATE:
        case DS_NATIVE_DOUBLE:
            // Every 32-bit integer has an exact double, so nothing is rounded here.
            PutFloat(hMsgQueue, Column, Long, 8);
            return;
        case DS_NATIVE_CHAINID:
        case DS_NATIVE_CURRENCY:
        case DS_NATIVE_INTEGER:
            PutLittleEndian(hMsgQueue, Column, Long, 2);
            return;
        case DS_NATIVE_LONG:
        case DS_NATIVE_RECID:
            // A 32-bit value is always within the limits for 4 bytes; only a field that is too
            // short can be refused.
            PutLittleEndian(hMsgQueue, Column, Long, 4);
            return;
        // The value is dropped without a message and the field stays as it was; PutDouble and
        // PutCharacter do the same. PutNull, by contrast, does clear such a field.
        case DS_NATIVE_TEXTFIELD:
            return;
        default:
            if (IsNumberFormat(native)) {
                PutNumberLong(hMsgQueue, Settings, Column, Long);
            } else {
                Mismatch(hMsgQueue);
            }
            return;
    }
}

void PutDouble(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
               double Double) {
    int native = Column.column->nativetype;
    switch (native) {
        case DS_NATIVE_TEXT:
        case DS_NATIVE_STRING: {
            // The shortest text that reads back as the same double.
            char text[32];
            // The longest such text has 24 characters, as in "-1.7976931348623157e+308". Large
            // numbers may come out with an exponent: 1e30 gives "1e+30".
            auto result = std::to_chars(text, text + sizeof text, Double);
            PutNumberText(hMsgQueue, Column, text, static_cast<std::size_t>(result.ptr - text));
            return;
        }
        case DS_NATIVE_COMP1:
            PutFloat(hMsgQueue, Column, Double, 4);
            return;
        case DS_NATIVE_COMP2:
        case DS_NATIVE_AMOUNT:
        case DS_NATIVE_CURRENCYRATE:
        case DS_NATIVE_DOUBLE:
            PutFloat(hMsgQueue, Column, Double, 8);
            return;
        case DS_NATIVE_CHAINID:
        case DS_NATIVE_CURRENCY:
        case DS_NATIVE_INTEGER:
        case DS_NATIVE_LONG:
        case DS_NATIVE_RECID: {
            int bytes = native == DS_NATIVE_LONG || native == DS_NATIVE_RECID ? 4 : 2;
            // The fraction is cut toward zero, not rounded: 2.9 becomes 2 and -2.9 becomes -2. The
            // range is checked after the cut, so 32767.9 still fits in two bytes.
            double whole = std::trunc(Double);
            // This coarse bound, with the test for NaN and infinity, only keeps the cast to a
            // 64-bit integer defined. PutLittleEndian applies the exact limits: 3e9 passes here
            // and is refused there.
            if (!std::isfinite(whole) || std::fabs(whole) > 4e9) {
                OutOfRange(hMsgQueue);
                return;
            }
            PutLittleEndian(hMsgQueue, Column, static_cast<std::int64_t>(whole), bytes);
            return;
        }
        case DS_NATIVE_TEXTFIELD:
            return;
        default:
            if (IsNumberFormat(native)) {
                PutNumberDouble(hMsgQueue, Settings, Column, Double);
            } else {
                Mismatch(hMsgQueue);
            }
            return;
    }
}

// Writes the image a NULL leaves in the field and sets the indicator, where there is one, to 0.
// The indicator is cleared before the type is looked at, so it changes even when the type ends in
// a mismatch.
void PutNull(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column) {
    if (Column.indicator != nullptr) {
        *Column.indicator = 0;
    }
    int native = Column.column->nativetype;
    std::size_t length = Length(Column);
    // Clears at most the field's own length, so the fixed counts below cannot run into the next
    // field of the record.
    auto zero = [&](std::size_t count) {
        std::memset(Column.data, 0, count < length ? count : length);
    };
    switch (native) {
        case DS_NATIVE_TEXT:
        case DS_NATIVE_CURRENCYSYMBOL:
        case DS_NATIVE_STRING:
            std::memset(Column.data, Settings.null_character, length);
            return;
        case DS_NATIVE_BYTES:
        case DS_NATIVE_DATE:
        case DS_NATIVE_TIMESTAMP:
            zero(length);
            return;
        case DS_NATIVE_TIME:
            std::memset(Column.data, ' ', length);
            return;
        case DS_NATIVE_NAMED_DATE:
        case DS_NATIVE_BLOB:
        case DS_NATIVE_TEXTFIELD:
            zero(4);
            return;
        case DS_NATIVE_DATETIME:
            zero(8);
            return;
        case DS_NATIVE_NAMED_TIME:
            zero(3);
            return;
        default:
            // The same ranges of native types are tested in PutCharacter, and PutBinary lists them
            // among others; a new numeric type has to be added in all three places.
            if ((native >= 10 && native <= 30) || native == 50 || (native >= 52 && native <= 54) ||
                (native >= 58 && native <= 61)) {
                PutInteger(hMsgQueue, Settings, Column, 0);
            } else {
                Mismatch(hMsgQueue);
            }
            return;
    }
}

void PutCharacter(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
                  const KSTCHAR_T* Text, DBCLEN cText) {
    const DSCOLUMN_S& column = *Column.column;
    int native = column.nativetype;
    // A null text counts as empty. DBC_NTS has to be tested before the sign, so that only other
    // negative lengths become 0.
    std::size_t count = Text == nullptr    ? 0
                        : cText == DBC_NTS ? std::strlen(Text)
                                           : static_cast<std::size_t>(cText < 0 ? 0 : cText);
    std::size_t trimmed = count;
    // Trailing blanks and zero bytes do not count as content: "AB" followed by two blanks has a
    // count of 4 and a trimmed length of 2.
    while (trimmed > 0 && (Text[trimmed - 1] == ' ' || Text[trimmed - 1] == '\0')) {
        --trimmed;
    }
    // The subtype is tested before the native type, so a text or number column with a subtype from
    // 1 to 8 takes its text as a date. If the conversion fails, PutDate is not called.
    if (column.subtype >= 1 && column.subtype <= 8) {
        DBCDATE date{};
        if (DBCCharToDateS(hMsgQueue, &date, Text, static_cast<DBCLEN>(count)) >= 0) {
            PutDate(hMsgQueue, Settings, Column, date);
        }
        return;
    }
    if (IsTextType(native)) {
        const auto* bytes = reinterpret_cast<const KSBYTE_T*>(Text);
        // A text without content gets the NULL fill, with its own characters laid over it. Two
        // blanks for a field of 5 with null character 0 give two blanks and three zero bytes; an
        // empty text gives the same bytes as PutNull.
        if (trimmed == 0) {
            std::memset(Column.data, Settings.null_character, Length(Column));
            std::size_t copied = count < Length(Column) ? count : Length(Column);
            if (copied > 0 && bytes != Column.data) {
                std::memcpy(Column.data, bytes, copied);
            }
            return;
        }
        PutBytes(hMsgQueue, Column, bytes, count, trimmed, ' ');
        return;
    }
    if (native == DS_NATIVE_BYTES || native == DS_NATIVE_BYTE) {
        // Every byte is significant here, trailing blanks included, so a longer text is refused
        // even if only blanks would be lost. The rest is filled with zeros.
        PutBytes(hMsgQueue, Column, reinterpret_cast<const KSBYTE_T*>(Text), count, count, 0);
        return;
    }
    if (native == DS_NATIVE_TEXTFIELD) {
        return;
    }
    if ((native >= 10 && native <= 30) || native == 50 || (native >= 52 && native <= 54) ||
        (native >= 58 && native <= 61)) {
        if (IsNumberFormat(native)) {
            // This is the overload that takes the settings, not the local helper. It gets the
            // characters themselves, so no digits are lost on a way through double.
            PutNumberText(hMsgQueue, Settings, Column, Text, static_cast<DBCLEN>(count));
            return;
        }
        double number = 0;
        // A text that is no number leaves the field as it was.
        if (DBCCharToDoubleS(hMsgQueue, &number, Text, static_cast<DBCLEN>(count)) >= 0) {
            PutDouble(hMsgQueue, Settings, Column, number);
        }
        return;
    }
    if (native == DS_NATIVE_DATE || native == DS_NATIVE_NAMED_DATE) {
        DBCDATE date{};
        if (DBCCharToDateS(hMsgQueue, &date, Text, static_cast<DBCLEN>(count)) >= 0) {
            PutDate(hMsgQueue, Settings, Column, date);
        }
        return;
    }
    if (native == DS_NATIVE_TIME || native == DS_NATIVE_NAMED_TIME) {
        DBCTIME time{};
        if (DBCCharToTimeS(hMsgQueue, &time, Text, static_cast<DBCLEN>(count)) >= 0) {
            PutTime(hMsgQueue, Settings, Column, time);
        }
        return;
    }
    if (native == DS_NATIVE_TIMESTAMP || native == DS_NATIVE_DATETIME) {
        DBCTIMESTAMP stamp{};
        if (DBCCharToTimestampS(hMsgQueue, &stamp, Text, static_cast<DBCLEN>(count)) >= 0) {
            PutTimestamp(hMsgQueue, Settings, Column, stamp);
        }
        return;
    }
    Mismatch(hMsgQueue);
}

void PutBinary(DBCHANDLE hMsgQueue, const COLUMNDATA& Column, const KSBYTE_T* Bytes,
               DBCLEN cBytes) {
    int native = Column.column->nativetype;
    std::size_t count = Bytes == nullptr || cBytes < 0 ? 0 : static_cast<std::size_t>(cBytes);
    if (native == 1 || native == 4 || native == 55 || native == 62 ||
        (native >= 10 && native <= 30) || (native >= 40 && native <= 42) || native == 50 ||
        (native >= 52 && native <= 54) || (native >= 56 && native <= 61) || native == 64 ||
        native == 65) {
        // Types 1, 4, 55 and 62 take fewer bytes than the field holds and are padded with zeros.
        // For the others, 3 bytes for a field of 4 are refused just as 5 would be.
        bool exact = !(native == 1 || native == 4 || native == 55 || native == 62);
        if (exact && count != Length(Column)) {
            // Raw bytes for a formatted field must be a whole image of it.
            RightTruncation(hMsgQueue);
            return;
        }
        PutBytes(hMsgQueue, Column, Bytes, count, count, 0);
        return;
    }
    if (native == DS_NATIVE_BLOB) {
        return;
    }
    Mismatch(hMsgQueue);
}

namespace {

// An exact decimal: its digits into number and text fields as they are,
// other fields take the nearest double.
void PutExact(DBCHANDLE queue, const FIELDSETTINGS& settings, const COLUMNDATA& c,
              ks::dbc::Exact number) {
    int native = c.column->nativetype;
    // A dated column must not take the text path, because PutCharacter would read the digits as a
    // date.
    bool dated = c.column->subtype >= 1 && c.column->subtype <= 8;
    if (!dated && (IsNumberFormat(native) || IsTextType(native))) {
        std::string text = ks::dbc::ExactText(number);
        PutCharacter(queue, settings, c, text.c_str(), static_cast<DBCLEN>(text.size()));
        return;
    }
    PutDouble(queue, settings, c, ks::dbc::ExactToDouble(number));
}

}  // namespace

void PutValue(DBCHANDLE hMsgQueue, const FIELDSETTINGS& Settings, const COLUMNDATA& Column,
              const DBCVALUE& Value) {
    // Only this function tests for missing data. Whoever calls PutInteger, PutDouble, PutNull,
    // PutCharacter or PutBinary directly must pass a column whose data is there.
    if (Column.data == nullptr) {
        return;  // a column outside the record takes nothing
    }
    switch (Value.type) {
        case DBC_VALUE_NULL:
            PutNull(hMsgQueue, Settings, Column);
            break;
        case DBC_VALUE_INTEGER:
            PutInteger(hMsgQueue, Settings, Column, Value.data.i);
            break;
        case DBC_VALUE_DOUBLE:
            PutDouble(hMsgQueue, Settings, Column, Value.data.f);
            break;
        case DBC_VALUE_DECIMAL:
            PutExact(hMsgQueue, Settings, Column, ks::dbc::ExactOf(Value));
            break;
        case DBC_VALUE_CHAR:
            PutCharacter(hMsgQueue, Settings, Column, Value.data.string.data,
                         Value.data.string.length);
            break;
        case DBC_VALUE_BINARY:
            PutBinary(hMsgQueue, Column, Value.data.binary.data, Value.data.binary.length);
            break;
        case DBC_VALUE_DATE:
            PutDate(hMsgQueue, Settings, Column, Value.data.d);
            break;
        case DBC_VALUE_TIME:
            PutTime(hMsgQueue, Settings, Column, Value.data.t);
            break;
        case DBC_VALUE_TIMESTAMP:
            PutTimestamp(hMsgQueue, Settings, Column, Value.data.ts);
            break;
        case DBC_VALUE_INTERVAL:
            PutInterval(hMsgQueue, Settings, Column, Value.data.interval);
            break;
        // A value type not listed leaves the field unchanged and registers no message.
        default:
            break;
    }
}
