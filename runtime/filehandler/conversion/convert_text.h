// Texts of the record conversions: the OEM code page of the record (850)
// against the ANSI code page of the database (1252), the umlauts sent to
// MySQL as UTF-8, and the text forms of dates, times and GUIDs.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "lib/dbc/messages/types.h"
#include "lib/odbc/odbcapi.h"

namespace ks::fh {

// Byte by byte into `out` (as many bytes as `in`); characters the other code
// page lacks become "?".
void AnsiToOem(std::span<const KSBYTE_T> in, KSBYTE_T* out);
void OemToAnsi(std::span<const KSBYTE_T> in, KSBYTE_T* out);

// The field with the seven OEM umlauts and sharp s as UTF-8, within
// `capacity` bytes including the terminating zero (which is always written).
struct Utf8Copy {
    std::size_t read;     // bytes of `in` taken
    std::size_t written;  // bytes before the terminating zero
};
Utf8Copy OemUmlautsToUtf8(std::span<const KSBYTE_T> in, char* out, std::size_t capacity);

// "YYYY-MM-DD", "HH:MM:SS", "YYYY-MM-DD HH:MM:SS" (no fraction) and the
// 36 characters of a GUID; `out` holds 40 characters. Returns the length.
inline constexpr std::size_t kDateTextCapacity = 40;
std::size_t FormatDate(const SQL_DATE_STRUCT& date, char* out);
std::size_t FormatTime(const SQL_TIME_STRUCT& time, char* out);
std::size_t FormatTimestamp(const SQL_TIMESTAMP_STRUCT& timestamp, char* out);
std::size_t FormatGuid(const SQLGUID& guid, char* out);

// The text forms above read back; "YYYY-MM-DD" alone is a timestamp at
// midnight and a fraction of up to nine digits counts nanoseconds. Fields
// are not range-checked. False when the text has another form.
bool ParseDate(std::string_view text, SQL_DATE_STRUCT& date);
bool ParseTime(std::string_view text, SQL_TIME_STRUCT& time);
bool ParseTimestamp(std::string_view text, SQL_TIMESTAMP_STRUCT& timestamp);
bool ParseGuid(std::string_view text, SQLGUID& guid);

}  // namespace ks::fh
