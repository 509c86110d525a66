// Fields in a buffer of their own, read and written through the field
// conversion, with values shown as short texts for tables of cases.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/datasrc/fields/fieldconvert.h"
#include "lib/dbc/datatypes/value_decimal.h"
#include "tests/datasrc/datasrc_fixture.h"

namespace ks::test {

// "41 42" to bytes.
inline std::vector<KSBYTE_T> Bytes(const std::string& hex) {
    std::vector<KSBYTE_T> bytes;
    // Steps over two digits and one blank, so bytes must be separated by exactly one character.
    // For "41 42" i is 0 and 3, and 6 ends the loop; an empty text gives no bytes.
    for (std::size_t i = 0; i + 1 < hex.size() + 1; i += 3) {
        bytes.push_back(static_cast<KSBYTE_T>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// The inverse of Bytes: upper case, one blank between bytes, none at the ends. Expected texts in
// the cases must be written in the same form.
inline std::string HexOf(const KSBYTE_T* bytes, std::size_t count) {
    std::string text;
    // Room for a blank, two digits and the terminator.
    char cell[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(cell, sizeof cell, i > 0 ? " %02X" : "%02X", bytes[i]);
        text += cell;
    }
    return text;
}

// The value as "NULL", "L:12", "D:1.5", "C:'ab'", "B:41 42", "2024-01-31",
// "10:11:12", "2024-01-31 10:11:12.5", "I:year/month/day/hour/minute/second/fraction".
inline std::string ShowValue(const DBCVALUE& value) {
    char text[128];
    // The prefix shows the type as well as the number, so a case can tell whether a reader chose
    // an integer (L), a double (D) or an exact decimal (X) for the same amount.
    switch (value.type) {
        case DBC_VALUE_NULL:
            return "NULL";
        case DBC_VALUE_NO_DATA:
            return "NO DATA";
        case DBC_VALUE_INTEGER:
            return "L:" + std::to_string(value.data.i);
        case DBC_VALUE_DOUBLE:
            // Seventeen significant digits tell any two doubles apart, so an error in the last bit
            // shows, yet 123.45 still prints as 123.45.
            std::snprintf(text, sizeof text, "D:%.17g", value.data.f);
            return text;
        case DBC_VALUE_DECIMAL:
            return "X:" + ks::dbc::ExactText(ks::dbc::ExactOf(value));
        case DBC_VALUE_CHAR:
            // Built from pointer and length, as the data of a value need not end in a zero byte.
            return "C:'" +
                   std::string(value.data.string.data,
                               static_cast<std::size_t>(value.data.string.length)) +
                   "'";
        case DBC_VALUE_BINARY:
            return "B:" + HexOf(value.data.binary.data,
                                static_cast<std::size_t>(value.data.binary.length));
        case DBC_VALUE_DATE:
            std::snprintf(text, sizeof text, "%04d-%02u-%02u", value.data.d.year,
                          value.data.d.month, value.data.d.day);
            return text;
        case DBC_VALUE_TIME:
            std::snprintf(text, sizeof text, "%02u:%02u:%02u", value.data.t.hour,
                          value.data.t.minute, value.data.t.second);
            return text;
        case DBC_VALUE_TIMESTAMP:
            // The fraction is printed as a plain integer without leading zeros, so 5 shows as .5
            // and half a second as .500000000.
            std::snprintf(text, sizeof text, "%04d-%02u-%02u %02u:%02u:%02u.%u", value.data.ts.year,
                          value.data.ts.month, value.data.ts.day, value.data.ts.hour,
                          value.data.ts.minute, value.data.ts.second, value.data.ts.fraction);
            return text;
        case DBC_VALUE_INTERVAL: {
            const DBCINTERVAL& i = value.data.interval;
            std::snprintf(text, sizeof text, "I:%d/%d/%d/%d/%d/%d/%d", i.year, i.month, i.day,
                          i.hour, i.minute, i.second, i.fraction);
            return text;
        }
        default:
            // Also catches a reader that sets nothing: the 99 put in beforehand shows as "type
            // 99".
            return "type " + std::to_string(value.type);
    }
}

// A column of its own over `length` bytes.
struct FieldColumn {
    DSCOLUMN_S column{};
    std::vector<KSBYTE_T> bytes;
    COLUMNDATA data{};

    FieldColumn(int native, DBCLEN length, DBCLEN precision, int scale, int nullable = 1,
                int subtype = 0, int sqltype = DBC_SQL_DECIMAL)
        : bytes(static_cast<std::size_t>(length), 0) {
        // The name member is not const, but this points at a literal and must not be written
        // through.
        column.name = const_cast<char*>("F");
        column.nativetype = native;
        column.length = length;
        column.precision = precision;
        column.scale = scale;
        column.nullable = nullable;
        column.subtype = subtype;
        column.sqltype = sqltype;
        // Both pointers lead into this object, so a copy would still refer to the original's
        // column and bytes. Use the object where it was built.
        data.column = &column;
        data.data = bytes.data();
    }
    std::string Hex() const { return HexOf(bytes.data(), bytes.size()); }
};

inline DBCVALUE LongValue(std::int32_t number) {
    DBCVALUE value{};
    value.type = DBC_VALUE_INTEGER;
    value.data.i = number;
    return value;
}
inline DBCVALUE DoubleValue(double number) {
    DBCVALUE value{};
    value.type = DBC_VALUE_DOUBLE;
    value.data.f = number;
    return value;
}
inline DBCVALUE DecimalValue(std::int64_t unscaled, int scale) {
    DBCVALUE value{};
    ks::dbc::SetDecimal(&value, {unscaled, scale});
    return value;
}
// Borrows the text, which must outlive the value; the length leaves out the terminator.
inline DBCVALUE TextValue(const char* text) {
    DBCVALUE value{};
    value.type = DBC_VALUE_CHAR;
    value.data.string.data = const_cast<char*>(text);
    value.data.string.length = static_cast<DBCLEN>(std::strlen(text));
    return value;
}
// No range check, so that cases can build impossible dates such as month 13 or day 0.
inline DBCVALUE DateValue(int year, int month, int day) {
    DBCVALUE value{};
    value.type = DBC_VALUE_DATE;
    value.data.d = {static_cast<std::int16_t>(year), static_cast<std::uint16_t>(month),
                    static_cast<std::uint16_t>(day)};
    return value;
}

// Blank first, no split for two-digit years, and 1900 as their century.
inline constexpr FIELDSETTINGS kDefaultSettings = {' ', 0, 1900, 0};

// What a field of these bytes reads as (ShowValue); no message may come of it.
inline std::string ReadField(int native, const std::string& hex, DBCLEN precision, int scale,
                             int nullable, int subtype, int sqltype,
                             const FIELDSETTINGS& settings = kDefaultSettings) {
    std::vector<KSBYTE_T> bytes = Bytes(hex);
    // The width of the field is the number of bytes in the hex text, independent of the precision.
    FieldColumn field(native, static_cast<DBCLEN>(bytes.size()), precision, scale, nullable,
                      subtype, sqltype);
    field.bytes = bytes;
    // The assignment may have replaced the vector's storage, so the pointer is taken again.
    field.data.data = field.bytes.data();
    DBCVALUE value{};
    // A type no reader produces, so that an untouched result cannot pass for NULL.
    value.type = 99;
    ScopedQueue queue;
    GetNativeData(queue, settings, field.data, &value);
    std::string shown = ShowValue(value);
    Texts messages = Messages(queue);
    // A message is appended to the text, which makes the caller's comparison fail and shows the
    // cause.
    return messages.empty() ? shown : shown + " " + messages[0];
}

// The bytes of a field of 0xEE bytes after the value was written, and the
// first message.
struct Written {
    std::string hex;
    std::string message;
};
// Takes '*' as first setting where kDefaultSettings has a blank, so pass settings explicitly when
// a case depends on it.
inline Written WriteField(int native, DBCLEN length, DBCLEN precision, int scale, int subtype,
                          const DBCVALUE& value,
                          const FIELDSETTINGS& settings = {'*', 0, 1900, 0}) {
    FieldColumn field(native, length, precision, scale, 1, subtype);
    // A recognisable filler: bytes the encoder did not write stay visible as EE in the result.
    std::fill(field.bytes.begin(), field.bytes.end(), KSBYTE_T{0xEE});
    ScopedQueue queue;
    PutValue(queue, settings, field.data, value);
    Texts messages = Messages(queue);
    return {field.Hex(), messages.empty() ? "" : messages[0]};
}

}  // namespace ks::test
