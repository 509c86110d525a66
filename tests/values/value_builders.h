// Short ways to build values for tables of cases. Character and binary
// values point at the caller's storage, which must outlive them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/dbc/datatypes/value_types.h"

namespace ks::test {

// Interval field codes, short for tables of cases.
constexpr int Y = DBC_INTERVAL_YEAR, MO = DBC_INTERVAL_MONTH, D = DBC_INTERVAL_DAY,
              H = DBC_INTERVAL_HOUR, MI = DBC_INTERVAL_MINUTE, S = DBC_INTERVAL_SECOND;

inline DBCVALUE OfType(int type) {
    DBCVALUE v{};
    v.type = type;
    return v;
}
inline DBCVALUE Null() {
    return OfType(DBC_VALUE_NULL);
}
inline DBCVALUE NoData() {
    return OfType(DBC_VALUE_NO_DATA);
}
inline DBCVALUE Int(std::int32_t i) {
    DBCVALUE v = OfType(DBC_VALUE_INTEGER);
    v.data.i = i;
    return v;
}
inline DBCVALUE Dbl(double f) {
    DBCVALUE v = OfType(DBC_VALUE_DOUBLE);
    v.data.f = f;
    return v;
}
// unscaled × 10^-scale, exactly.
inline DBCVALUE Dec(std::int64_t unscaled, std::int32_t scale) {
    DBCVALUE v = OfType(DBC_VALUE_DECIMAL);
    v.data.decimal.unscaled = unscaled;
    v.data.decimal.scale = scale;
    return v;
}
inline DBCVALUE Bool(DBCBOOL b) {
    DBCVALUE v = OfType(DBC_VALUE_BOOLEAN);
    v.data.b = b;
    return v;
}
inline DBCVALUE Chars(const char* text, DBCLEN length = DBC_NTS) {
    DBCVALUE v = OfType(DBC_VALUE_CHAR);
    v.buffer = const_cast<char*>(text);
    v.data.string.data = const_cast<char*>(text);
    v.data.string.length = length;
    return v;
}
inline DBCVALUE Chars(const std::string& text) {
    return Chars(text.data(), static_cast<DBCLEN>(text.size()));
}
inline DBCVALUE Bytes(const void* bytes, DBCLEN length) {
    DBCVALUE v = OfType(DBC_VALUE_BINARY);
    v.buffer = const_cast<void*>(bytes);
    v.data.binary.data = static_cast<KSBYTE_T*>(const_cast<void*>(bytes));
    v.data.binary.length = length;
    v.maxlength = length;
    return v;
}
inline DBCVALUE Bytes(const std::string& bytes) {
    return Bytes(bytes.data(), static_cast<DBCLEN>(bytes.size()));
}
// The characters of a string literal as bytes (the literal outlives the value).
template <std::size_t N>
DBCVALUE Bytes(const char (&literal)[N]) {
    return Bytes(literal, static_cast<DBCLEN>(N - 1));
}
inline DBCVALUE Date(int year, int month, int day) {
    DBCVALUE v = OfType(DBC_VALUE_DATE);
    v.data.d = {static_cast<std::int16_t>(year), static_cast<std::uint16_t>(month),
                static_cast<std::uint16_t>(day)};
    return v;
}
inline DBCVALUE Time(int hour, int minute, int second) {
    DBCVALUE v = OfType(DBC_VALUE_TIME);
    v.data.t = {static_cast<std::uint16_t>(hour), static_cast<std::uint16_t>(minute),
                static_cast<std::uint16_t>(second)};
    return v;
}
inline DBCVALUE Stamp(int year, int month, int day, int hour, int minute, int second,
                      std::uint32_t fraction = 0) {
    DBCVALUE v = OfType(DBC_VALUE_TIMESTAMP);
    v.data.ts = {static_cast<std::int16_t>(year),
                 static_cast<std::uint16_t>(month),
                 static_cast<std::uint16_t>(day),
                 static_cast<std::uint16_t>(hour),
                 static_cast<std::uint16_t>(minute),
                 static_cast<std::uint16_t>(second),
                 fraction};
    return v;
}
inline DBCVALUE Interval(int start, int end, std::int32_t year, std::int32_t month,
                         std::int32_t day, std::int32_t hour, std::int32_t minute,
                         std::int32_t second, std::int32_t fraction = 0) {
    DBCVALUE v = OfType(DBC_VALUE_INTERVAL);
    v.data.interval = {static_cast<std::int16_t>(start),
                       static_cast<std::int16_t>(end),
                       year,
                       month,
                       day,
                       hour,
                       minute,
                       second,
                       fraction};
    return v;
}

// Values at the edges of every type that comparisons meet, for tests that
// compare each with each: NULL and undefined, the integer and double
// extremes, both zeros, NaN and the infinities, decimals of several scales,
// texts with trailing blanks, case, accents, a NUL inside and an ignored
// empty form, bytes, dates, times and timestamps.
std::vector<DBCVALUE> EdgeValues();

// A readable form of a value for expectations: "NULL", "100", "int 5",
// "double 2.5", "char 'x'", "binary 41FF", "date 2024-3-1", "time 1:2:3",
// "timestamp 2024-3-1 1:2:3.5", "interval 4,1: 0 0 1 2 3 4 5", "bool -1".
std::string Describe(const DBCVALUE& v);

}  // namespace ks::test
