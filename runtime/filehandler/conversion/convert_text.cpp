// Texts of the record conversions: code pages, umlauts for MySQL, dates, times and GUIDs as text.
#include "runtime/filehandler/conversion/convert_text.h"

#include <cstdint>
#include <cstdio>

#include "lib/base/text/cp850.h"
#include "lib/dbc/datatypes/scanpattern.h"

namespace ks::fh {

namespace {

// Byte by byte; "?" for a character the other code page lacks.
template <typename Convert>
void Translate(std::span<const KSBYTE_T> in, KSBYTE_T* out, Convert convert) {
    // One byte in gives one byte out, so `out` needs room for `in.size()` bytes; no terminator is
    // added.
    for (std::size_t i = 0; i < in.size(); ++i) {
        out[i] = convert(in[i]).value_or(KSBYTE_T{'?'});
    }
}

// The numbers of a date, time or timestamp text as the database writes it;
// only a text that is all pattern counts.
int ScanDateText(std::string_view text, std::string_view pattern, std::span<std::int64_t> numbers) {
    // A text with anything left over after the scan gives -1, a count that none of the parsers
    // accept.
    dbc::ScanResult scan = dbc::ScanPattern(text, pattern, numbers, dbc::ScanSpacing::kExact);
    return scan.end == text.size() ? scan.count : -1;
}

std::size_t Length(int written) {
    // snprintf reports an error as a negative number; it becomes length 0 here instead of a huge
    // unsigned value.
    return written > 0 ? static_cast<std::size_t>(written) : 0;
}

}  // namespace

void AnsiToOem(std::span<const KSBYTE_T> in, KSBYTE_T* out) {
    Translate(in, out, text::AnsiToOemByte);
}

void OemToAnsi(std::span<const KSBYTE_T> in, KSBYTE_T* out) {
    Translate(in, out, text::OemToAnsiByte);
}

// Copies as many whole characters as fit and always ends them with NUL unless `capacity` is 0.
// `read` counts input bytes and `written` output bytes without the NUL, so a caller can tell where
// the copy stopped. With capacity 4, the bytes 'a', 0x84, 'b' give 'a', 0xC3, 0xA4 and the NUL:
// read 2, written 3.
Utf8Copy OemUmlautsToUtf8(std::span<const KSBYTE_T> in, char* out, std::size_t capacity) {
    struct Umlaut {
        KSBYTE_T oem;
        KSBYTE_T second;
    };
    // The second UTF-8 byte of each character; all seven share the lead byte 0xC3.
    constexpr Umlaut kUmlauts[] = {{0x81, 0xBC}, {0x84, 0xA4}, {0x8E, 0x84}, {0x94, 0xB6},
                                   {0x99, 0x96}, {0x9A, 0x9C}, {0xE1, 0x9F}};
    Utf8Copy copy{0, 0};
    // Not even the NUL would fit, so `out` stays untouched.
    if (capacity == 0) {
        return copy;
    }
    for (KSBYTE_T byte : in) {
        const Umlaut* umlaut = nullptr;
        for (const Umlaut& candidate : kUmlauts) {
            umlaut = candidate.oem == byte ? &candidate : umlaut;
        }
        std::size_t size = umlaut != nullptr ? 2 : 1;
        // The extra 1 keeps room for the NUL. Testing the full size before writing means a
        // two-byte character is never split.
        if (copy.written + size + 1 > capacity) {
            break;
        }
        if (umlaut != nullptr) {
            out[copy.written++] = static_cast<char>(0xC3);
            out[copy.written++] = static_cast<char>(umlaut->second);
        } else {
            out[copy.written++] = static_cast<char>(byte);
        }
        ++copy.read;
    }
    out[copy.written] = '\0';
    return copy;
}

std::size_t FormatDate(const SQL_DATE_STRUCT& date, char* out) {
    // The precision in each format pads with zeros, so year 33, month 3, day 7 becomes
    // "0033-03-07".
    return Length(std::snprintf(out, kDateTextCapacity, "%4.04d-%2.02d-%2.02d", date.year,
                                date.month, date.day));
}

std::size_t FormatTime(const SQL_TIME_STRUCT& time, char* out) {
    return Length(std::snprintf(out, kDateTextCapacity, "%2.02d:%2.02d:%2.02d", time.hour,
                                time.minute, time.second));
}

std::size_t FormatTimestamp(const SQL_TIMESTAMP_STRUCT& timestamp, char* out) {
    return Length(std::snprintf(out, kDateTextCapacity, "%4.04d-%2.02d-%2.02d %2.02d:%2.02d:%2.02d",
                                timestamp.year, timestamp.month, timestamp.day, timestamp.hour,
                                timestamp.minute, timestamp.second));
}

std::size_t FormatGuid(const SQLGUID& guid, char* out) {
    return Length(
        std::snprintf(out, kDateTextCapacity,
                      "%8.08lX-%4.04X-%4.04X-%2.02X%2.02X-%2.02X%2.02X%2.02X%2.02X%2.02X%2.02X",
                      static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                      guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                      guid.Data4[6], guid.Data4[7]));
}

bool ParseDate(std::string_view text, SQL_DATE_STRUCT& date) {
    std::int64_t numbers[3];
    // `date` is assigned only after all three numbers were found; on failure it keeps its old
    // content.
    if (ScanDateText(text, "%4u-%2u-%2u", numbers) != 3) {
        return false;
    }
    date = {static_cast<SQLSMALLINT>(numbers[0]), static_cast<SQLUSMALLINT>(numbers[1]),
            static_cast<SQLUSMALLINT>(numbers[2])};
    return true;
}

bool ParseTime(std::string_view text, SQL_TIME_STRUCT& time) {
    std::int64_t numbers[3];
    if (ScanDateText(text, "%2u:%2u:%2u", numbers) != 3) {
        return false;
    }
    time = {static_cast<SQLUSMALLINT>(numbers[0]), static_cast<SQLUSMALLINT>(numbers[1]),
            static_cast<SQLUSMALLINT>(numbers[2])};
    return true;
}

bool ParseTimestamp(std::string_view text, SQL_TIMESTAMP_STRUCT& timestamp) {
    // Unlike the date and time parsers, a failure here leaves the target zeroed.
    timestamp = {};
    // Numbers the text does not supply stay 0, so a date alone becomes midnight of that day.
    std::int64_t numbers[7] = {};
    int count = ScanDateText(text, "%4u-%2u-%2u %2u:%2u:%2u.%f", numbers);
    // Accepts a date alone (3), a date with time (6), or both with a fraction (7); a time broken
    // off after the hour or minute is refused.
    if (count != 3 && count != 6 && count != 7) {
        return false;
    }
    timestamp = {static_cast<SQLSMALLINT>(numbers[0]),  static_cast<SQLUSMALLINT>(numbers[1]),
                 static_cast<SQLUSMALLINT>(numbers[2]), static_cast<SQLUSMALLINT>(numbers[3]),
                 static_cast<SQLUSMALLINT>(numbers[4]), static_cast<SQLUSMALLINT>(numbers[5]),
                 static_cast<SQLUINTEGER>(numbers[6])};
    return true;
}

bool ParseGuid(std::string_view text, SQLGUID& guid) {
    // 32 hex digits and 4 dashes. The fixed length also keeps the loop below within `text` and
    // fills `bytes` exactly.
    if (text.size() != 36) {
        return false;
    }
    KSBYTE_T bytes[16];
    size_t at = 0;
    for (size_t pos = 0; pos < text.size();) {
        // The digit groups between these dashes have even lengths (8, 4, 4, 4, 12), so a digit
        // pair never runs into a dash.
        if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
            if (text[pos++] != '-') {
                return false;
            }
            continue;
        }
        int value = 0;
        for (int i = 0; i < 2; ++i, ++pos) {
            char c = text[pos];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0) {
                return false;
            }
            // The first digit is the high half: "3F" gives 3 * 16 + 15 = 63.
            value = value * 16 + digit;
        }
        bytes[at++] = static_cast<KSBYTE_T>(value);
    }
    // The text has the most significant byte first, so shifts build the number independently of
    // the machine's byte order. Widening to SQLUINTEGER before the shift keeps a top byte of 0x80
    // or more out of the sign bit of an int.
    guid.Data1 = (SQLUINTEGER{bytes[0]} << 24) | (SQLUINTEGER{bytes[1]} << 16) |
                 (SQLUINTEGER{bytes[2]} << 8) | bytes[3];
    guid.Data2 = static_cast<SQLUSMALLINT>((bytes[4] << 8) | bytes[5]);
    guid.Data3 = static_cast<SQLUSMALLINT>((bytes[6] << 8) | bytes[7]);
    // Data4 is a byte array and takes the bytes in text order, as FormatGuid prints them.
    for (int i = 0; i < 8; ++i) {
        guid.Data4[i] = bytes[8 + i];
    }
    return true;
}

}  // namespace ks::fh
