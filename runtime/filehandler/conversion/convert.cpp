// Conversion between COBOL records and SQL rows, field by field, failing where a value won't fit.
#include "runtime/filehandler/conversion/convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "lib/cobol/fieldcodec.h"
#include "lib/cobol/numericdate.h"
#include "lib/dbc/messages/msgqueue.h"
#include "runtime/filehandler/conversion/convert_text.h"
#include "runtime/filehandler/settings/environment.h"

namespace ks::fh {

using namespace ks::cobol;

namespace {

// The value written into the indicator byte for a present value. IsNullContent uses it as a
// threshold too: any byte below it means NULL.
constexpr KSBYTE_T kIndicatorPresent = 0x80;

using Bytes = std::span<const KSBYTE_T>;
using MutableBytes = std::span<KSBYTE_T>;

// Also wraps successful results: with kOk the field pointer is null. Otherwise the result points
// at the caller's field, which must outlive it.
ConvertResult Fail(ConvertStatus status, const FHFIELD& field) {
    return {status, status == ConvertStatus::kOk ? nullptr : &field};
}

// The indicator byte exists only when the column is nullable. With the same mapping on a column
// that is not, the value starts right at the field's offset.
bool UsesIndicator(const FHFIELD& field) {
    return field.null_mapping == kNullIndicator && field.nullable != 0;
}

// The field's value bytes (behind its indicator byte), or nothing when they
// lie beyond the record.
template <typename Byte>
std::optional<std::span<Byte>> ValueBytes(const FHFIELD& field, std::span<Byte> record) {
    // With offset 10, length 5 and an indicator byte, the value occupies bytes 11 to 15, so the
    // record must have at least 16 bytes.
    size_t start = size_t{field.offset} + (UsesIndicator(field) ? 1 : 0);
    if (start + field.length > record.size()) {
        return std::nullopt;
    }
    return record.subspan(start, field.length);
}

// A date, a time or both, as a field or a slot holds them.
struct DateTime {
    // The flags say which members of `value` carry meaning; the others stay zero, so a date
    // without a time reads as midnight when it is used as a timestamp.
    bool has_date = false;
    bool has_time = false;
    SQL_TIMESTAMP_STRUCT value{};
};

// ---- limits of the slots' C types

struct IntegerRange {
    std::int64_t minimum;
    std::int64_t maximum;
};

// An empty result means that the C type is no integer. Other functions here rely on that and call
// this as their test for integer slots, not just for the limits.
std::optional<IntegerRange> RangeOf(std::int16_t c_type) {
    switch (c_type) {
        case SQL_C_STINYINT:
            return IntegerRange{-128, 127};
        case SQL_C_SSHORT:
            return IntegerRange{std::numeric_limits<SQLSMALLINT>::min(),
                                std::numeric_limits<SQLSMALLINT>::max()};
        case SQL_C_SLONG:
            return IntegerRange{std::numeric_limits<SQLINTEGER>::min(),
                                std::numeric_limits<SQLINTEGER>::max()};
        case SQL_C_SBIGINT:
            return IntegerRange{std::numeric_limits<std::int64_t>::min(),
                                std::numeric_limits<std::int64_t>::max()};
        case SQL_C_BIT:
            // A bit column takes 0 and 1 only; SetDecimal reports 2 as out of range instead of
            // letting the cast store it.
            return IntegerRange{0, 1};
        default:
            return std::nullopt;
    }
}

bool IsDateCType(std::int16_t c_type) {
    return c_type == SQL_C_TYPE_DATE || c_type == SQL_C_TYPE_TIME || c_type == SQL_C_TYPE_TIMESTAMP;
}

// ---- slot contents

std::int64_t SlotInteger(const FHVALUE& slot) {
    // The default branch reads eight bytes and is meant for SQL_C_SBIGINT. Callers test RangeOf
    // first, so slots of other types do not get here.
    switch (slot.c_type) {
        case SQL_C_STINYINT:
            return slot.Get<SQLSCHAR>();
        case SQL_C_SSHORT:
            return slot.Get<SQLSMALLINT>();
        case SQL_C_SLONG:
            return slot.Get<SQLINTEGER>();
        case SQL_C_BIT:
            return slot.Get<unsigned char>();
        default:
            return slot.Get<std::int64_t>();
    }
}

// The casts narrow without a check, so the value must already lie within RangeOf of the slot's
// type, as SetDecimal makes sure. The indicator is set to the size in bytes of the stored type.
void SetSlotInteger(FHVALUE& slot, std::int64_t value) {
    switch (slot.c_type) {
        case SQL_C_STINYINT:
            slot.Set(static_cast<SQLSCHAR>(value));
            slot.indicator = 1;
            break;
        case SQL_C_SSHORT:
            slot.Set(static_cast<SQLSMALLINT>(value));
            slot.indicator = 2;
            break;
        case SQL_C_SLONG:
            slot.Set(static_cast<SQLINTEGER>(value));
            slot.indicator = 4;
            break;
        case SQL_C_BIT:
            slot.Set(static_cast<unsigned char>(value));
            slot.indicator = 1;
            break;
        default:
            slot.Set(value);
            slot.indicator = 8;
            break;
    }
}

// The text of a CHAR slot as fetched, without trailing blanks and NULs.
std::string_view SlotText(const FHVALUE& slot) {
    if (slot.buffer.empty()) {
        return {};
    }
    // The last byte of the buffer is kept for the terminating NUL and not counted as text. A
    // negative indicator gives no length, so the text is then measured up to its first NUL.
    size_t available = slot.buffer.size() - 1;
    size_t length = slot.indicator >= 0 ? static_cast<size_t>(slot.indicator)
                                        : ::strnlen(slot.buffer.data(), available);
    std::string_view text(slot.buffer.data(), std::min(length, available));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
        text.remove_suffix(1);
    }
    return text;
}

// Only the parts that the slot's type has are flagged. For a type that is no date or time both
// flags stay false, which callers treat as an invalid date.
DateTime SlotDateTime(const FHVALUE& slot) {
    DateTime result;
    switch (slot.c_type) {
        case SQL_C_TYPE_DATE: {
            auto date = slot.Get<SQL_DATE_STRUCT>();
            result.has_date = true;
            result.value.year = date.year;
            result.value.month = date.month;
            result.value.day = date.day;
            break;
        }
        case SQL_C_TYPE_TIME: {
            auto time = slot.Get<SQL_TIME_STRUCT>();
            result.has_time = true;
            result.value.hour = time.hour;
            result.value.minute = time.minute;
            result.value.second = time.second;
            break;
        }
        case SQL_C_TYPE_TIMESTAMP:
            result.has_date = result.has_time = true;
            result.value = slot.Get<SQL_TIMESTAMP_STRUCT>();
            break;
        default:
            break;
    }
    return result;
}

// The date number of a date C type by the field's format: dates and
// timestamps take date formats, times time formats.
ConvertStatus SlotDateNumber(const FHFIELD& field, const FHVALUE& slot, std::int64_t& number) {
    DateTime value = SlotDateTime(slot);
    std::optional<std::int64_t> result;
    // A timestamp is accepted with a date format and loses its time of day here. Time formats are
    // taken from a TIME slot only, with hour, minute and second passed in the places of year,
    // month and day.
    if (value.has_date && IsDateFormat(field.format)) {
        result = DateNumber(field.format, {value.value.year, value.value.month, value.value.day});
    } else if (slot.c_type == SQL_C_TYPE_TIME && IsTimeFormat(field.format)) {
        result =
            DateNumber(field.format, {value.value.hour, value.value.minute, value.value.second});
    }
    // Empty when the format does not suit the slot's type, and also when DateNumber gives no
    // number for these parts.
    if (!result) {
        return ConvertStatus::kInvalidDatetime;
    }
    number = *result;
    return ConvertStatus::kOk;
}

// The slot's value as an exact decimal (unscaled).
ConvertStatus SlotDecimal(const FHFIELD& field, const FHVALUE& slot, Decimal& value) {
    // Integer slots are handled first because their C types share one path; text and
    // floating-point slots follow, and dates become the number that the field's format gives them.
    if (RangeOf(slot.c_type)) {
        value = DecimalOfInteger(SlotInteger(slot));
        return ConvertStatus::kOk;
    }
    switch (slot.c_type) {
        case SQL_C_CHAR:
            return ParseDecimal(SlotText(slot), value);
        case SQL_C_FLOAT:
            return DecimalOfDouble(slot.Get<float>(), value);
        case SQL_C_DOUBLE:
            return DecimalOfDouble(slot.Get<double>(), value);
        default:
            break;
    }
    if (IsDateCType(slot.c_type)) {
        std::int64_t number = 0;
        ConvertStatus status = SlotDateNumber(field, slot, number);
        // When SlotDateNumber fails, `number` is still 0 and the value becomes zero, so callers
        // must look at the status before using it.
        value = DecimalOfInteger(number);
        return status;
    }
    return ConvertStatus::kInvalidCharacter;
}

// ---- row to record

ConvertStatus TextIntoField(std::string_view text, MutableBytes bytes, ConvertStatus too_long) {
    // The field is blanked before the length test, so a text that is too long leaves blanks behind
    // and not a part of itself. The caller chooses the status for that case.
    std::fill(bytes.begin(), bytes.end(), KSBYTE_T{' '});
    if (text.size() > bytes.size()) {
        return too_long;
    }
    std::memcpy(bytes.data(), text.data(), text.size());
    return ConvertStatus::kOk;
}

ConvertStatus CharIntoField(const FHFIELD& field, const FHVALUE& slot, MutableBytes bytes) {
    std::fill(bytes.begin(), bytes.end(), KSBYTE_T{' '});
    if (slot.buffer.empty()) {
        return ConvertStatus::kOk;
    }
    size_t available = slot.buffer.size() - 1;
    // An indicator of 0 is an empty text and leaves the field blank. With SQL_NO_TOTAL the length
    // is unknown and is measured up to the first NUL.
    size_t length = slot.indicator > 0               ? static_cast<size_t>(slot.indicator)
                    : slot.indicator == SQL_NO_TOTAL ? ::strnlen(slot.buffer.data(), available)
                                                     : 0;
    length = std::min(length, available);
    Bytes text(reinterpret_cast<const KSBYTE_T*>(slot.buffer.data()), length);
    // A column's text may be longer than the field, since the driver pads fixed-length columns;
    // only what fits is copied and the remainder is checked below.
    size_t copied = std::min(length, bytes.size());
    if (field.text_conversion == 1 || field.text_conversion == 2) {
        AnsiToOem(text.first(copied), bytes.data());
    } else {
        std::memcpy(bytes.data(), text.data(), copied);
    }
    // Only blanks may be left behind.
    bool rest_blank = std::all_of(text.begin() + static_cast<std::ptrdiff_t>(copied), text.end(),
                                  [](KSBYTE_T c) { return c == ' '; });
    return rest_blank ? ConvertStatus::kOk : ConvertStatus::kTruncated;
}

// The counterpart of CharIntoField for binary data: the field is padded with zero bytes, and bytes
// that do not fit may be dropped only if they are zero.
ConvertStatus BinaryIntoField(const FHVALUE& slot, MutableBytes bytes) {
    std::fill(bytes.begin(), bytes.end(), KSBYTE_T{0});
    size_t length = slot.indicator > 0 ? static_cast<size_t>(slot.indicator) : 0;
    length = std::min(length, slot.buffer.size());
    size_t copied = std::min(length, bytes.size());
    auto data = reinterpret_cast<const KSBYTE_T*>(slot.buffer.data());
    std::memcpy(bytes.data(), data, copied);
    bool rest_zero = std::all_of(data + copied, data + length, [](KSBYTE_T c) { return c == 0; });
    return rest_zero ? ConvertStatus::kOk : ConvertStatus::kTruncated;
}

// Shortest text that reads back as the same number, exponent in capitals.
size_t FloatText(double value, bool single, char* out, size_t capacity) {
    if (value == 0) {
        value = 0;  // no sign for zero: "-0" would read back as 0
    }
    // A single-precision number is formatted as a float so that it gets its own shortest text: 0.1
    // from a REAL column gives "0.1" and not the digits that its widening to a double would show.
    auto result = single ? std::to_chars(out, out + capacity, static_cast<float>(value))
                         : std::to_chars(out, out + capacity, value);
    size_t length = static_cast<size_t>(result.ptr - out);
    std::replace(out, out + length, 'e', 'E');
    return length;
}

ConvertStatus ValueIntoTextField(const FHFIELD& field, const FHVALUE& slot, MutableBytes bytes) {
    char text[64];
    size_t length = 0;
    // Dates may drop their time of day; numbers never lose a digit.
    ConvertStatus too_long = ConvertStatus::kOutOfRange;
    // Stays 0 for numbers, which must fit whole. For dates, times and GUIDs it is the least number
    // of characters the field must take.
    size_t shortest = 0;
    if (RangeOf(slot.c_type)) {
        length = static_cast<size_t>(
            std::to_chars(text, text + sizeof text, SlotInteger(slot)).ptr - text);
    } else {
        switch (slot.c_type) {
            case SQL_C_CHAR:
                // Text and binary slots return from here with their own padding and truncation
                // rules; the length rules after the switch apply to values formatted into `text`.
                return CharIntoField(field, slot, bytes);
            case SQL_C_BINARY:
                return BinaryIntoField(slot, bytes);
            case SQL_C_FLOAT:
                length = FloatText(slot.Get<float>(), true, text, sizeof text);
                break;
            case SQL_C_DOUBLE:
                length = FloatText(slot.Get<double>(), false, text, sizeof text);
                break;
            case SQL_C_TYPE_DATE:
                length = shortest = FormatDate(slot.Get<SQL_DATE_STRUCT>(), text);
                break;
            case SQL_C_TYPE_TIME:
                length = shortest = FormatTime(slot.Get<SQL_TIME_STRUCT>(), text);
                break;
            case SQL_C_TYPE_TIMESTAMP:
                length = FormatTimestamp(slot.Get<SQL_TIMESTAMP_STRUCT>(), text);
                // The first ten characters hold the date. A field of 10 bytes therefore takes a
                // timestamp cut to its date, while one of 9 bytes is too short.
                shortest = std::min<size_t>(length, 10);
                break;
            case SQL_C_GUID:
                length = shortest = FormatGuid(slot.Get<SQLGUID>(), text);
                break;
            default:
                std::fill(bytes.begin(), bytes.end(), KSBYTE_T{' '});
                return ConvertStatus::kOk;
        }
    }
    if (shortest != 0) {
        too_long = ConvertStatus::kTruncated;
        // The length is reduced only when the required part fits. Otherwise it stays as it is and
        // TextIntoField fails with kTruncated. A number such as 12345 for a field of 4 bytes skips
        // this block and fails with kOutOfRange.
        if (bytes.size() >= shortest) {
            length = std::min(length, bytes.size());
        }
    }
    return TextIntoField(std::string_view(text, length), bytes, too_long);
}

ConvertStatus DateTimeIntoField(const FHFIELD& field, const FHVALUE& slot, MutableBytes bytes) {
    DateTime value = SlotDateTime(slot);
    const auto& v = value.value;
    // The date and time structures are three 16-bit members, 6 bytes; a timestamp and a GUID take
    // 16. The size is not used for kBtrieveDate, which returns before it matters.
    size_t size = field.type == kOdbcDate || field.type == kOdbcTime ? 6 : 16;
    bool matches = (field.type == kOdbcDate && slot.c_type == SQL_C_TYPE_DATE) ||
                   (field.type == kOdbcTime && slot.c_type == SQL_C_TYPE_TIME) ||
                   (field.type == kOdbcTimestamp && slot.c_type == SQL_C_TYPE_TIMESTAMP) ||
                   (field.type == kOdbcGuid && slot.c_type == SQL_C_GUID);
    // This type is four bytes: day, month, then the year with its low byte first. The year 2024 is
    // 0x07E8 and is stored as E8 07. A timestamp is accepted as well and loses its time.
    if (field.type == kBtrieveDate) {
        if (!value.has_date) {
            return ConvertStatus::kInvalidDatetime;
        }
        if (bytes.size() < 4) {
            return ConvertStatus::kTruncated;
        }
        std::fill(bytes.begin(), bytes.end(), KSBYTE_T{0});
        auto year = static_cast<std::uint16_t>(v.year);
        bytes[0] = static_cast<KSBYTE_T>(v.day);
        bytes[1] = static_cast<KSBYTE_T>(v.month);
        bytes[2] = static_cast<KSBYTE_T>(year & 0xFF);
        bytes[3] = static_cast<KSBYTE_T>(year >> 8);
        return ConvertStatus::kOk;
    }
    // The remaining types hold the ODBC structure itself, so the slot must have exactly the
    // matching type; a timestamp is not cut down to a date here.
    if (!matches) {
        return ConvertStatus::kInvalidDatetime;
    }
    if (bytes.size() < size) {
        return ConvertStatus::kTruncated;
    }
    // A field longer than the structure gets zero bytes behind it. The structure is copied as it
    // lies in memory, in the machine's byte order.
    std::fill(bytes.begin(), bytes.end(), KSBYTE_T{0});
    std::memcpy(bytes.data(), slot.scalar.data(), size);
    return ConvertStatus::kOk;
}

ConvertStatus NumberIntoField(const FHFIELD& field, const FHVALUE& slot, MutableBytes bytes) {
    FieldForm form = FormOf(field.type, bytes.size());
    // An integer into a binary field of no scale goes without digits.
    if (form == FieldForm::kBinary && field.scale == 0 && RangeOf(slot.c_type)) {
        return WriteBinaryField(field.type, SlotInteger(slot), bytes);
    }
    Decimal value;
    ConvertStatus status = SlotDecimal(field, slot, value);
    if (status != ConvertStatus::kOk) {
        return status;
    }
    if (form == FieldForm::kFloat) {
        double number = 0;
        if (!ScaledDouble(value, 0, number)) {
            return ConvertStatus::kOutOfRange;
        }
        // Integers and date numbers must keep every digit.
        constexpr double kExactDouble = 9007199254740992.0;  // 2^53, every integer below exact
        // An integer of 16777217 becomes 16777216 as a float, so a COMP-1 field refuses it. A
        // double field refuses whole numbers from 2^53 on, the limit itself included.
        bool exact = field.type == kComp1
                         ? static_cast<double>(static_cast<float>(number)) == number
                         : std::abs(number) < kExactDouble;
        // Only integers and date numbers are held to this; values from text, float and double
        // slots may be rounded to the field's precision.
        if ((RangeOf(slot.c_type) || IsDateCType(slot.c_type)) && !exact) {
            return ConvertStatus::kOutOfRange;
        }
        return WriteFloatField(field.type, number, bytes);
    }
    // Brings the value to the whole number that the field stores: 12.34 with scale 2 becomes 1234.
    // Decimals beyond the scale are rounded away, and WriteNumericField then reports whether the
    // digits were stored.
    status = RoundToInteger(value, field.scale);
    if (status != ConvertStatus::kOk) {
        return status;
    }
    return WriteNumericField(field.type, value, bytes);
}

// Picks the conversion by the field's form, which depends on its length as well as its type.
// ValueOfField is the opposite direction and splits the types in the same way, so a new type has
// to be added to both.
ConvertStatus ValueIntoField(const FHFIELD& field, const FHVALUE& slot, MutableBytes bytes) {
    switch (FormOf(field.type, bytes.size())) {
        case FieldForm::kText:
            return ValueIntoTextField(field, slot, bytes);
        case FieldForm::kBinary:
        case FieldForm::kDisplay:
        case FieldForm::kPacked:
        case FieldForm::kFloat:
            return NumberIntoField(field, slot, bytes);
        case FieldForm::kOther:
            break;
    }
    if ((field.type >= kOdbcDate && field.type <= kOdbcGuid) || field.type == kBtrieveDate) {
        return DateTimeIntoField(field, slot, bytes);
    }
    return ConvertStatus::kOk;
}

// Takes the whole record, not the field's bytes, because the indicator lies in front of them. It
// does no bounds check itself: ColumnToField and RowToRecord call ValueBytes first.
void WriteNullContent(const FHFIELD& field, MutableBytes record) {
    if (UsesIndicator(field)) {
        // Only the indicator changes; the value bytes behind it keep what the record held before.
        record[field.offset] = 0;
        return;
    }
    // The column is not nullable here, so the field has no indicator byte to clear and the record
    // is left alone.
    if (field.null_mapping == kNullIndicator) {
        return;
    }
    // From here on the field has no indicator byte, so its value starts at its offset.
    MutableBytes bytes = record.subspan(field.offset, field.length);
    switch (field.null_mapping) {
        case kNullLowValues:
            std::fill(bytes.begin(), bytes.end(), KSBYTE_T{0});
            break;
        case kNullZero:
            WriteZero(field.type, bytes);
            break;
        default:
            std::fill(bytes.begin(), bytes.end(), KSBYTE_T{' '});
            break;
    }
}

// ---- record to value

bool SetText(FHVALUE& slot, std::string_view text) {
    // The terminating NUL must fit too: a buffer of 11 bytes takes 10 characters. On failure the
    // slot is not touched, and the indicator counts the text without the NUL.
    if (text.size() + 1 > slot.buffer.size()) {
        return false;
    }
    std::memcpy(slot.buffer.data(), text.data(), text.size());
    slot.buffer[text.size()] = '\0';
    slot.indicator = static_cast<SQLLEN>(text.size());
    return true;
}

// The slot's type decides which parts are required. A timestamp needs a date but not a time, and a
// missing time is sent as midnight; a time alone is never completed with a date.
ConvertStatus SetDateTime(const DateTime& value, FHVALUE& slot) {
    const auto& v = value.value;
    char text[kDateTextCapacity];
    switch (slot.c_type) {
        case SQL_C_TYPE_DATE:
            if (!value.has_date) {
                return ConvertStatus::kInvalidDatetime;
            }
            slot.Set(SQL_DATE_STRUCT{v.year, v.month, v.day});
            slot.indicator = sizeof(SQL_DATE_STRUCT);
            return ConvertStatus::kOk;
        case SQL_C_TYPE_TIME:
            if (!value.has_time) {
                return ConvertStatus::kInvalidDatetime;
            }
            slot.Set(SQL_TIME_STRUCT{v.hour, v.minute, v.second});
            slot.indicator = sizeof(SQL_TIME_STRUCT);
            return ConvertStatus::kOk;
        case SQL_C_TYPE_TIMESTAMP:
            if (!value.has_date) {
                return ConvertStatus::kInvalidDatetime;
            }
            slot.Set(v);
            slot.indicator = sizeof(SQL_TIMESTAMP_STRUCT);
            return ConvertStatus::kOk;
        case SQL_C_CHAR: {
            // Text contains just the parts that are present: a date, a time, or both as a
            // timestamp.
            size_t length = !value.has_time   ? FormatDate({v.year, v.month, v.day}, text)
                            : !value.has_date ? FormatTime({v.hour, v.minute, v.second}, text)
                                              : FormatTimestamp(v, text);
            return SetText(slot, std::string_view(text, length)) ? ConvertStatus::kOk
                                                                 : ConvertStatus::kTruncated;
        }
        default:
            return ConvertStatus::kInvalidCharacter;
    }
}

// Changes the indicator only; a buffer allocated before stays with the slot.
void SetNull(FHVALUE& slot) {
    slot.indicator = SQL_NULL_DATA;
}

// A date or time from the field's number by its format; NULL when the
// number is no date, an error when the format cannot give the slot's type.
ConvertStatus SetDateOfNumber(const FHFIELD& field, std::int64_t number, FHVALUE& slot) {
    bool wants_time = slot.c_type == SQL_C_TYPE_TIME;
    // A time slot needs a time format, and a date or timestamp slot needs a date format. The
    // mismatch is an error even if the number itself would be fine.
    if (wants_time ? !IsTimeFormat(field.format) : !IsDateFormat(field.format)) {
        return ConvertStatus::kInvalidDatetime;
    }
    auto parts = DateOfNumber(number, field.format, field.split_year);
    // A number that does not form a date, for example in a field never filled, is sent as NULL and
    // is not an error.
    if (!parts) {
        SetNull(slot);
        return ConvertStatus::kOk;
    }
    DateTime value;
    if (wants_time) {
        value.has_time = true;
        value.value.hour = static_cast<SQLUSMALLINT>(parts->first);
        value.value.minute = static_cast<SQLUSMALLINT>(parts->second);
        value.value.second = static_cast<SQLUSMALLINT>(parts->third);
    } else {
        value.has_date = true;
        value.value.year = static_cast<SQLSMALLINT>(parts->first);
        value.value.month = static_cast<SQLUSMALLINT>(parts->second);
        value.value.day = static_cast<SQLUSMALLINT>(parts->third);
    }
    return SetDateTime(value, slot);
}

// An exact decimal (its scale given) into the slot.
ConvertStatus SetDecimal(const FHFIELD& field, Decimal value, int scale, FHVALUE& slot) {
    if (auto range = RangeOf(slot.c_type)) {
        // The integer types take whole numbers: 1250 with scale 2 is 12.50 and is rounded here
        // without an error. ColumnChangesValue can later notice the loss because it compares the
        // slot with the field.
        value.exponent -= scale;
        std::int64_t integer = 0;
        ConvertStatus status = RoundToInteger(value, 0);
        if (status == ConvertStatus::kOk) {
            // The range is checked before SetSlotInteger narrows the value: 40000 is reported as
            // out of range for a SMALLINT slot and does not turn negative.
            status = IntegerValue(value, range->minimum, range->maximum, integer);
        }
        if (status == ConvertStatus::kOk) {
            SetSlotInteger(slot, integer);
        }
        return status;
    }
    switch (slot.c_type) {
        case SQL_C_FLOAT:
        case SQL_C_DOUBLE: {
            double number = 0;
            // The second test is needed because ScaledDouble works with a double: 1E39 is fine as
            // a double but lies beyond the largest float, about 3.4E38.
            if (!ScaledDouble(value, scale, number) ||
                (slot.c_type == SQL_C_FLOAT &&
                 std::abs(number) > std::numeric_limits<float>::max())) {
                return ConvertStatus::kOutOfRange;
            }
            // Zero has no sign, also where a negative number is too small
            // for the type.
            if (slot.c_type == SQL_C_FLOAT) {
                auto narrow = static_cast<float>(number);
                // Narrowing -1E-50 to a float gives -0, which compares equal to 0 and is replaced
                // by a plain zero.
                slot.Set(narrow == 0 ? 0.0f : narrow);
                slot.indicator = sizeof(float);
            } else {
                number = number == 0 ? 0.0 : number;
                slot.Set(number);
                slot.indicator = sizeof(double);
            }
            return ConvertStatus::kOk;
        }
        case SQL_C_CHAR: {
            char text[kDecimalTextCapacity];
            int length = FormatScaled(value, scale, text);
            // A length of 0 is the formatter's sign of failure, since even zero has at least one
            // digit.
            if (length == 0) {
                return ConvertStatus::kOutOfRange;
            }
            return SetText(slot, std::string_view(text, static_cast<size_t>(length)))
                       ? ConvertStatus::kOk
                       : ConvertStatus::kTruncated;
        }
        default:
            break;
    }
    if (IsDateCType(slot.c_type)) {
        // A date column needs a whole number first; the field's format then tells how its digits
        // make up the date or time.
        value.exponent -= scale;
        std::int64_t number = 0;
        ConvertStatus status = RoundToInteger(value, 0);
        if (status == ConvertStatus::kOk) {
            status = IntegerValue(value, std::numeric_limits<std::int64_t>::min(),
                                  std::numeric_limits<std::int64_t>::max(), number);
        }
        return status == ConvertStatus::kOk ? SetDateOfNumber(field, number, slot) : status;
    }
    return ConvertStatus::kInvalidCharacter;
}

ConvertStatus FloatFieldToValue(const FHFIELD& field, Bytes bytes, FHVALUE& slot) {
    // ReadFloatField is called only once the field has all the bytes of its type, 4 for COMP-1 and
    // 8 otherwise.
    if (bytes.size() < (field.type == kComp1 ? sizeof(float) : sizeof(double))) {
        return ConvertStatus::kOutOfRange;
    }
    double number = ReadFloatField(field.type, bytes);
    if (slot.c_type == SQL_C_CHAR) {
        char text[64];
        size_t length = FloatText(number, field.type == kComp1, text, sizeof text);
        // Only NaN is unequal to itself. The text path needs this test of its own because it does
        // not go through DecimalOfDouble and its status.
        if (number != number) {
            return ConvertStatus::kOutOfRange;
        }
        return SetText(slot, std::string_view(text, length)) ? ConvertStatus::kOk
                                                             : ConvertStatus::kTruncated;
    }
    Decimal value;
    ConvertStatus status = DecimalOfDouble(number, value);
    if (status != ConvertStatus::kOk) {
        return status;
    }
    if (IsDateCType(slot.c_type)) {
        // The integer part of the number.
        if (value.exponent < 0) {
            // Cutting differs from the rounding in SetDecimal, which could move a date on by one:
            // 20240305.75 has exponent -2, loses two digits and stays 20240305. For 0.05 only one
            // digit exists, so no more than that is dropped and zero is left.
            int drop = std::min(-value.exponent, value.count);
            value.count -= drop;
            value.exponent = 0;
            value.negative = value.negative && !value.is_zero();
        }
    }
    // The scale is 0 because a floating-point number carries its decimal point in its own
    // exponent.
    return SetDecimal(field, value, 0, slot);
}

// Columns of fixed length: CharFieldToValue keeps the trailing blanks for them and strips them for
// all other columns.
bool IsCharColumn(const FHFIELD& field) {
    return field.sql_type == SQL_CHAR || field.sql_type == SQL_WCHAR;
}

// Trailing blanks and NULs go, but at the front only blanks do. Besides preparing text for
// parsing, it serves as a test: an empty result means that the bytes held no content.
std::string_view TrimmedText(Bytes bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) {
        text.remove_suffix(1);
    }
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    return text;
}

ConvertStatus CharFieldToValue(const FHFILE& file, const FHFIELD& field, Bytes bytes,
                               FHVALUE& slot) {
    size_t capacity = slot.buffer.size();
    size_t length = 0;
    auto out = reinterpret_cast<KSBYTE_T*>(slot.buffer.data());
    // With this conversion one byte of the field can become more than one in the slot, so the
    // function reports separately how many bytes it read and how many it wrote.
    if (field.text_conversion == 2) {
        Utf8Copy copy = OemUmlautsToUtf8(bytes, slot.buffer.data(), capacity);
        length = copy.written;
        // Stopped early: only blanks may be left behind.
        if (!TrimmedText(bytes.subspan(copy.read)).empty()) {
            return ConvertStatus::kTruncated;
        }
    } else {
        // One byte is held back for the terminating NUL. If the field is longer than the buffer,
        // the bytes left out must be blanks or NULs.
        length = std::min(bytes.size(), capacity - 1);
        if (!TrimmedText(bytes.subspan(length)).empty()) {
            return ConvertStatus::kTruncated;
        }
        if (field.text_conversion == 1) {
            OemToAnsi(bytes.first(length), out);
        } else {
            std::memcpy(out, bytes.data(), length);
        }
    }
    if (!IsCharColumn(field)) {
        while (length > 0 && (out[length - 1] == ' ' || out[length - 1] == '\0')) {
            --length;
        }
        // Oracle takes an empty text for NULL: an all-blank field sends one blank.
        if (length == 0 && file.dbms_kind == DbmsKind::kOracle && !bytes.empty()) {
            // Room for the blank and its NUL is certain: for a field of at least one byte
            // AllocateValueBuffer gives a character slot three bytes or more.
            out[length++] = ' ';
        }
    }
    out[length] = '\0';
    slot.indicator = static_cast<SQLLEN>(length);
    return ConvertStatus::kOk;
}

ConvertStatus TextFieldToValue(const FHFILE& file, const FHFIELD& field, Bytes bytes,
                               FHVALUE& slot) {
    if (slot.c_type == SQL_C_CHAR) {
        return CharFieldToValue(file, field, bytes, slot);
    }
    if (slot.c_type == SQL_C_BINARY) {
        // Binary data is sent at the field's full length, trailing blanks and zeros included,
        // because nothing tells padding from content.
        if (bytes.size() > slot.buffer.size()) {
            return ConvertStatus::kTruncated;
        }
        std::memcpy(slot.buffer.data(), bytes.data(), bytes.size());
        slot.indicator = static_cast<SQLLEN>(bytes.size());
        return ConvertStatus::kOk;
    }
    std::string_view text = TrimmedText(bytes);
    bool is_date = IsDateCType(slot.c_type);
    if (text.empty()) {
        // No value: NULL where the column takes it.
        if (field.nullable != 0) {
            SetNull(slot);
            return ConvertStatus::kOk;
        }
        // A column that takes no NULL cannot be given an empty value of these types, so blanks are
        // an error there.
        return is_date ? ConvertStatus::kInvalidDatetime : ConvertStatus::kInvalidCharacter;
    }
    DateTime value;
    switch (slot.c_type) {
        case SQL_C_TYPE_DATE: {
            SQL_DATE_STRUCT date{};
            value.has_date = ParseDate(text, date);
            value.value.year = date.year;
            value.value.month = date.month;
            value.value.day = date.day;
            return value.has_date ? SetDateTime(value, slot) : ConvertStatus::kInvalidDatetime;
        }
        case SQL_C_TYPE_TIME: {
            SQL_TIME_STRUCT time{};
            value.has_time = ParseTime(text, time);
            value.value.hour = time.hour;
            value.value.minute = time.minute;
            value.value.second = time.second;
            return value.has_time ? SetDateTime(value, slot) : ConvertStatus::kInvalidDatetime;
        }
        case SQL_C_TYPE_TIMESTAMP:
            // One parse sets both flags, so a timestamp is taken as a whole or refused as a whole.
            value.has_date = value.has_time = ParseTimestamp(text, value.value);
            return value.has_date ? SetDateTime(value, slot) : ConvertStatus::kInvalidDatetime;
        case SQL_C_GUID: {
            SQLGUID guid{};
            if (!ParseGuid(text, guid)) {
                return ConvertStatus::kInvalidCharacter;
            }
            slot.Set(guid);
            slot.indicator = sizeof guid;
            return ConvertStatus::kOk;
        }
        default:
            break;
    }
    // What remains is a slot of an integer or floating-point type. The text brings its own decimal
    // point, so the field's scale is not applied and 0 is passed.
    Decimal number;
    ConvertStatus status = ParseDecimal(text, number);
    return status == ConvertStatus::kOk ? SetDecimal(field, number, 0, slot) : status;
}

std::uint16_t Little16(Bytes bytes, size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Handles the fields that hold a date, time or GUID in binary form. It checks the length before
// reading, and a date or time that is not valid becomes NULL instead of an error.
ConvertStatus StructFieldToValue(const FHFIELD& field, Bytes bytes, FHVALUE& slot) {
    DateTime value;
    if (field.type == kOdbcGuid) {
        if (bytes.size() < sizeof(SQLGUID)) {
            return ConvertStatus::kOutOfRange;
        }
        SQLGUID guid;
        // Copied, not cast, because a field may start at any offset in the record and need not be
        // aligned for the structure.
        std::memcpy(&guid, bytes.data(), sizeof guid);
        if (slot.c_type == SQL_C_CHAR) {
            char text[kDateTextCapacity];
            return SetText(slot, std::string_view(text, FormatGuid(guid, text)))
                       ? ConvertStatus::kOk
                       : ConvertStatus::kTruncated;
        }
        if (slot.c_type != SQL_C_GUID) {
            return ConvertStatus::kInvalidCharacter;
        }
        slot.Set(guid);
        slot.indicator = sizeof guid;
        return ConvertStatus::kOk;
    }
    bool valid = false;
    auto& v = value.value;
    if (field.type == kBtrieveDate) {
        if (bytes.size() < 4) {
            return ConvertStatus::kOutOfRange;
        }
        value.has_date = true;
        // Reads the layout that DateTimeIntoField writes: the bytes 05 03 E8 07 are day 5, month 3
        // and year 0x07E8, which is 2024.
        v.day = bytes[0];
        v.month = bytes[1];
        v.year = static_cast<SQLSMALLINT>(Little16(bytes, 2));
        valid = IsValidDate(v.month, v.day);
    } else {
        // The two shorter structures, date and time, are 6 bytes each; the length test must come
        // before the copies below.
        size_t size = field.type == kOdbcTimestamp ? sizeof(SQL_TIMESTAMP_STRUCT) : 6;
        if (bytes.size() < size) {
            return ConvertStatus::kOutOfRange;
        }
        if (field.type == kOdbcTimestamp) {
            std::memcpy(&v, bytes.data(), size);
            value.has_date = value.has_time = true;
        } else if (field.type == kOdbcDate) {
            SQL_DATE_STRUCT date;
            std::memcpy(&date, bytes.data(), sizeof date);
            value.has_date = true;
            v.year = date.year;
            v.month = date.month;
            v.day = date.day;
        } else {
            SQL_TIME_STRUCT time;
            std::memcpy(&time, bytes.data(), sizeof time);
            value.has_time = true;
            v.hour = time.hour;
            v.minute = time.minute;
            v.second = time.second;
        }
        // Only the parts that the type has are checked; the others are zero and would say nothing
        // about the field.
        valid = (!value.has_date || IsValidDate(v.month, v.day)) &&
                (!value.has_time || IsValidTime(v.hour, v.minute, v.second));
    }
    if (!valid) {
        // Record bytes that make no valid date or time give NULL, in line with what
        // SetDateOfNumber does for numbers.
        SetNull(slot);
        return ConvertStatus::kOk;
    }
    return SetDateTime(value, slot);
}

// Both the type and the length choose the path. Numeric fields are read as whole digits and get
// the field's scale only in SetDecimal; the text, float and structure paths do not use it.
ConvertStatus ValueOfField(const FHFILE& file, const FHFIELD& field, Bytes bytes, FHVALUE& slot) {
    switch (FormOf(field.type, bytes.size())) {
        case FieldForm::kText:
            return TextFieldToValue(file, field, bytes, slot);
        case FieldForm::kFloat:
            return FloatFieldToValue(field, bytes, slot);
        case FieldForm::kBinary:
        case FieldForm::kDisplay:
        case FieldForm::kPacked: {
            Decimal integer;
            ConvertStatus status = ReadNumericField(field.type, bytes, integer);
            return status == ConvertStatus::kOk ? SetDecimal(field, integer, field.scale, slot)
                                                : status;
        }
        case FieldForm::kOther:
            break;
    }
    if ((field.type >= kOdbcDate && field.type <= kOdbcGuid) || field.type == kBtrieveDate) {
        return StructFieldToValue(field, bytes, slot);
    }
    // A field type without a conversion is refused, so that no unset slot is sent to the database.
    return ConvertStatus::kInvalidCharacter;
}

// Returns 0 when the file has no environment, which AllocateValueBuffer reads as no upper limit.
std::int32_t Cap(const FHFILE& file, bool binary) {
    if (file.env == nullptr) {
        return 0;
    }
    return binary ? LongVarbinaryLength(file.env->type_map) : LongVarcharLength(file.env->type_map);
}

// The longest text of a number the field can hold: its digits, a sign and a
// point (a float's shortest exact text, exponent included, is shorter than
// 32). Catalogs do not always report a column's size: SQLite's gives the
// scale of DECIMAL(9,2) as its size.
std::int64_t NumberTextLength(const FHFIELD& field) {
    std::int64_t length = field.length;
    switch (FormOf(field.type, field.length)) {
        case FieldForm::kBinary:
            // Four bytes hold at most 4294967295, which is 10 digits; the formula allows 14.
            // Rounding 2.41 up to 3 keeps it simple and never too short.
            return 3 * length + 2;  // 2.41 digits a byte
        case FieldForm::kDisplay:
            return length + 2;
        case FieldForm::kPacked:
            // A packed byte holds two digits at most, so 5 bytes are allowed 12 characters.
            return 2 * length + 2;
        case FieldForm::kFloat:
            return 32;
        default:
            return 0;
    }
}

// True when the driver had more of the value than the slot's buffer took.
bool Truncated(const FHVALUE& slot) {
    if (slot.is_null() || slot.buffer.empty()) {
        return false;
    }
    if (slot.indicator == SQL_NO_TOTAL) {
        return true;
    }
    // A text's indicator leaves out the NUL that the driver also writes: with a buffer length of
    // 11, ten characters fit and an indicator of 11 means one was lost. Binary data has no NUL, so
    // 11 bytes of 11 are complete.
    return slot.c_type == SQL_C_CHAR ? slot.indicator >= slot.buffer_length
                                     : slot.indicator > slot.buffer_length;
}

}  // namespace

bool IsDecimalColumn(const FHFIELD& field) {
    return field.sql_type == SQL_DECIMAL || field.sql_type == SQL_NUMERIC;
}

void ReportConversion(DBCHANDLE queue, const ConvertResult& result) {
    if (result.ok()) {
        return;
    }
    const char* what = "";
    switch (result.status) {
        case ConvertStatus::kInvalidCharacter:
            what = "Invalid character value for the column ";
            break;
        case ConvertStatus::kOutOfRange:
            what = "Numeric value out of range for the column ";
            break;
        case ConvertStatus::kTruncated:
            what = "String data would be truncated for the column ";
            break;
        case ConvertStatus::kInvalidDatetime:
            what = "Invalid date or time for the column ";
            break;
        case ConvertStatus::kOutsideRecord:
            what = "The field lies outside the record: column ";
            break;
        default:
            what = "Not enough memory for the column ";
            break;
    }
    // The copy has to live until the call below is done, because the message is given a pointer
    // into it.
    std::string column = result.field != nullptr ? result.field->column : std::string();
    DBCRegisterMsgS(queue, SqlState(result.status), 0, DBC_ERROR, what, column.c_str());
}

constexpr std::int64_t kUtf8MaxBytes = 4;

// Prepares a slot for both directions: `buffer_length` is the room the driver is told of, and the
// buffer itself is never smaller. The slot's `c_type` must be set before, as it decides whether a
// buffer is needed at all.
bool AllocateValueBuffer(const FHFILE& file, const FHFIELD& field, FHVALUE& slot) {
    bool binary = slot.c_type == SQL_C_BINARY;
    if (slot.c_type != SQL_C_CHAR && !binary) {
        // Fixed-size types live in the slot's `scalar`, and an empty buffer is the sign for that
        // in Truncated and SaveColumnValue.
        slot.buffer.clear();
        slot.buffer_length = 0;
        return true;
    }
    std::int64_t cap = Cap(file, binary);
    // When the catalog gives no size, the field's length stands in for it.
    std::int64_t column_size = field.column_size > 0 ? field.column_size : field.length;
    if (!binary) {
        column_size = std::max(column_size, NumberTextLength(field));
    }
    // A text column's size counts characters: the driver hands over their
    // UTF-8 bytes, padding and all, so a fixed-length column of characters
    // of several bytes is longer in bytes than its field; what lies beyond
    // the field is checked to be blanks when it is copied.
    const bool text = !binary && !IsDecimalColumn(field);
    std::int64_t n = std::max<std::int64_t>(column_size, field.length);
    std::int64_t driver = text ? column_size * kUtf8MaxBytes : column_size;
    if (cap > 0) {
        n = std::min(n, cap);
        driver = std::min(driver, cap);
    }
    // For a text field of 10 bytes and a column of 10 characters, the driver's share is 40 bytes
    // and the buffer gets 41. Twice the field's length leaves room for text that grows in
    // conversion, even when the cap cuts the driver's share.
    std::int64_t size = binary ? n : text ? std::max(2 * n, driver) + 1 : n + 3;
    slot.buffer_length = static_cast<SQLLEN>(binary ? driver : driver + (text ? 1 : 3));
    try {
        // At least one byte is allocated, so a slot of a buffered type is not mistaken for a
        // fixed-size one because its buffer is empty.
        slot.buffer.assign(static_cast<size_t>(std::max<std::int64_t>(size, 1)), '\0');
    } catch (const std::bad_alloc&) {
        slot.buffer.clear();
        return false;
    }
    return true;
}

bool IsNullContent(const FHFIELD& field, std::span<const KSBYTE_T> bytes) {
    if (field.nullable == 0) {
        return false;
    }
    // The bytes begin at the field's offset, with the indicator byte if there is one, and may run
    // on to the end of the record. They are cut to the field so that its neighbours do not take
    // part in the test.
    bytes =
        bytes.first(std::min<size_t>(bytes.size(), field.length + (UsesIndicator(field) ? 1 : 0)));
    switch (field.null_mapping) {
        case kNullSpaces:
            // Every byte must be blank; a single other byte makes the field a value. For an empty
            // span this would be true, but FieldToValue handles fields of length 0 before it asks.
            return std::all_of(bytes.begin(), bytes.end(), [](KSBYTE_T b) { return b == ' '; });
        case kNullLowValues:
            return std::all_of(bytes.begin(), bytes.end(), [](KSBYTE_T b) { return b == 0; });
        case kNullIndicator:
            return !bytes.empty() && bytes[0] < kIndicatorPresent;
        case kNullZero:
            return IsZero(field.type, bytes);
        default:
            return false;
    }
}

ConvertResult ColumnToField(const FHFILE& file, const FHFIELD& field, std::span<KSBYTE_T> record) {
    (void)file;
    // The bounds come first, because WriteNullContent and the indicator write below index the
    // record without a check of their own.
    auto bytes = ValueBytes(field, record);
    if (!bytes) {
        return Fail(ConvertStatus::kOutsideRecord, field);
    }
    if (field.value.is_null()) {
        WriteNullContent(field, record);
        return {};
    }
    // Checked before the conversion: once the driver has cut the value, the part in the buffer
    // could pass for a complete shorter one.
    if (Truncated(field.value)) {
        return Fail(ConvertStatus::kTruncated, field);
    }
    ConvertStatus status = ValueIntoField(field, field.value, *bytes);
    // The indicator is set only after the value is in place, so a failed conversion does not mark
    // the field as present.
    if (UsesIndicator(field) && status == ConvertStatus::kOk) {
        record[field.offset] = kIndicatorPresent;
    }
    return Fail(status, field);
}

ConvertResult RowToRecord(FHFILE& file, std::span<KSBYTE_T> record) {
    ConvertResult first;
    // NULL columns are written first and values second, because fields may share bytes of the
    // record. If one field is NULL and another at the same offset has a value, the filler of the
    // first would otherwise wipe out the second.
    for (const FHFIELD& field : file.fields) {
        if (field.c_type == 0 || !field.value.is_null()) {
            continue;
        }
        if (!ValueBytes(field, record)) {
            // The first failure is the one returned, but the loops go on, so the remaining columns
            // still reach the record.
            first = first.ok() ? Fail(ConvertStatus::kOutsideRecord, field) : first;
            continue;
        }
        WriteNullContent(field, record);
    }
    for (const FHFIELD& field : file.fields) {
        if (field.c_type == 0 || field.value.is_null()) {
            continue;
        }
        ConvertResult result = ColumnToField(file, field, record);
        first = first.ok() ? result : first;
    }
    return first;
}

ConvertResult FieldToValue(const FHFILE& file, const FHFIELD& field, FHVALUE& slot,
                           std::span<const KSBYTE_T> record, bool null_test) {
    // The type is set before the buffer is allocated, since AllocateValueBuffer sizes it by the
    // slot's type. The slot may be another than the field's own, so one field can be converted
    // without disturbing its fetched value.
    slot.c_type = field.c_type;
    if (!AllocateValueBuffer(file, field, slot)) {
        return Fail(ConvertStatus::kNoMemory, field);
    }
    slot.scalar.fill(0);
    // A field without bytes has no value to send and gives NULL, whatever its mapping and whether
    // or not the column takes NULL.
    if (field.length == 0) {
        SetNull(slot);
        return {};
    }
    auto bytes = ValueBytes(field, record);
    if (!bytes) {
        return Fail(ConvertStatus::kOutsideRecord, field);
    }
    // Without `null_test`, content that stands for NULL is converted like any other, although a
    // blank date or number for a nullable column still ends as NULL. ValueBytes has succeeded, so
    // the offset lies within the record.
    if (null_test && IsNullContent(field, record.subspan(field.offset))) {
        SetNull(slot);
        return {};
    }
    return Fail(ValueOfField(file, field, *bytes, slot), field);
}

// Gives ColumnChangesValue the same view of the field that FieldToValue converted, with the
// indicator byte skipped.
std::optional<std::span<const KSBYTE_T>> FieldValueBytes(const FHFIELD& field,
                                                         std::span<const KSBYTE_T> record) {
    return ValueBytes(field, record);
}

bool SaveColumnValue(const FHFILE& file, const FHFIELD& field, FHVALUE& slot) {
    const FHVALUE& value = field.value;
    // Copies a fetched value into a slot of its own. The type goes first because the allocation
    // depends on it; for NULL the indicator alone is enough and no buffer is allocated.
    slot.c_type = value.c_type;
    slot.indicator = value.indicator;
    if (value.is_null()) {
        return true;
    }
    if (!AllocateValueBuffer(file, field, slot)) {
        return false;
    }
    slot.scalar = value.scalar;
    if (slot.buffer.empty() || value.buffer.empty()) {
        return true;
    }
    // Text is measured by its NUL, so an indicator without a length, such as SQL_NO_TOTAL, does
    // not matter. Binary data may contain zeros and has to rely on the indicator.
    size_t length = slot.c_type == SQL_C_CHAR
                        ? ::strnlen(value.buffer.data(), value.buffer.size())
                        : static_cast<size_t>(std::max<SQLLEN>(value.indicator, 0));
    // The copy is held to both buffers, and for text one byte of the new one stays free.
    // AllocateValueBuffer filled that buffer with NULs, so the copied text is terminated.
    length = std::min(
        {length, value.buffer.size(), slot.buffer.size() - (slot.c_type == SQL_C_CHAR ? 1 : 0)});
    std::memcpy(slot.buffer.data(), value.buffer.data(), length);
    return true;
}

}  // namespace ks::fh
