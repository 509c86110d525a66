// Text to date, time and timestamp.
#include <array>
#include <cstdint>
#include <string_view>

#include "lib/base/platform/process/localdate.h"
#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/datatypes/scanpattern.h"
#include "lib/dbc/messages/truncation.h"
#include "lib/dbc/datatypes/value_errors.h"

namespace {

// Longest text read as a date, time or timestamp.
constexpr std::size_t kMostCharacters = 29;

// A layout of the text (see scanpattern.h) and the numbers it stores.
struct Layout {
    std::string_view pattern;
    // How many numbers ScanPattern must report for the layout to count as matched. A text that
    // breaks off earlier reports fewer and is left to the next layout.
    int numbers;
};

constexpr Layout kTimestampWithFraction{"%4d-%2u-%2u %2u:%2u:%2u.%f", 7};
constexpr Layout kTimestamp{"%4d-%2u-%2u %2u:%2u:%2u", 6};
constexpr Layout kDate{"%4d-%2u-%2u", 3};
// The starred fields must be present but are neither counted nor stored, so the hour lands in
// value[0], just as with kTime. DBCCharToTimeS relies on this to read each match with the same
// offset.
constexpr Layout kTimeOfTimestampWithFraction{"%*4d-%*2u-%*2u %2u:%2u:%2u.%f", 4};
constexpr Layout kTimeOfTimestamp{"%*4d-%*2u-%*2u %2u:%2u:%2u", 3};
constexpr Layout kTime{"%2u:%2u:%2u", 3};

// The fields read: year, month, day, hour, minute, second, fraction (or the
// leading ones of them, by pattern).
struct Fields {
    std::array<std::int64_t, 7> value{};
    ks::dbc::ScanResult scan;
};

// The first layout whose numbers are all read, by its index, or -1.
int FirstMatch(std::string_view text, std::initializer_list<Layout> layouts, Fields* fields) {
    // The order of the layouts decides the result: longer ones must come first. "2024-05-06
    // 07:08:09" yields six numbers, fails the layout of seven and matches kTimestamp; with kDate
    // in front its first three numbers would already match and the time would be lost.
    int index = 0;
    for (const Layout& layout : layouts) {
        *fields = Fields{};
        fields->scan = ks::dbc::ScanPattern(text, layout.pattern, fields->value);
        if (fields->scan.count == layout.numbers) {
            return index;
        }
        ++index;
    }
    // The fields still hold what the last layout read in part, so a caller that stores them after
    // a failure has to clear them first.
    return -1;
}

// The text to read, or nothing when its length is outside 1 to 29.
bool ReadableText(const KSTCHAR_T* String, DBCLEN cString, std::string_view* text) {
    std::string_view effective = ks::dbc::EffectiveText(String, cString);
    // The limit applies to the length DBCStrLenS reports, not to the trimmed text, which is handed
    // out even when the result is false.
    DBCLEN length = DBCStrLenS(String, cString);
    *text = effective;
    return length >= 1 && static_cast<std::size_t>(length) <= kMostCharacters;
}

// Narrows without a range check, so a month of 13 is stored as 13.
std::uint16_t U16(std::int64_t v) {
    return static_cast<std::uint16_t>(v);
}

DBCDATE DateOf(const Fields& f) {
    return {static_cast<std::int16_t>(f.value[0]), U16(f.value[1]), U16(f.value[2])};
}

// `first` is the index of the hour: 3 when year, month and day were stored before it, 0 when the
// layout skipped them or has none.
DBCTIME TimeOf(const Fields& f, std::size_t first) {
    return {U16(f.value[first]), U16(f.value[first + 1]), U16(f.value[first + 2])};
}

}  // namespace

DBCRETURN DBCCharToDateS(DBCHANDLE hMsgQueue, DBCDATE* pDate, const KSTCHAR_T* String,
                         DBCLEN cString) {
    std::string_view text;
    Fields f;
    int match = ReadableText(String, cString, &text)
                    ? FirstMatch(text, {kTimestampWithFraction, kTimestamp, kDate}, &f)
                    : -1;
    if (match < 0) {
        // Drops numbers of a partial match: "2024-05" has filled year and month by now, yet must
        // give a zero date.
        f = Fields{};
        ks::dbc::RegisterValueError(hMsgQueue, "22018", DBCMSG_NO_DATE_TIMESTAMP_LITERAL_S);
    } else if (match < 2 &&
               (f.value[3] != 0 || f.value[4] != 0 || f.value[5] != 0 || f.scan.fraction_nonzero)) {
        // Layouts 0 and 1 carry a time, and only a time that is not zero counts as lost:
        // "2024-05-06 00:00:00" passes without a message, "2024-05-06 00:00:01" gives "01004".
        ks::dbc::RegisterTruncation(hMsgQueue);
    }
    // A null target still gets the full check of the text and its diagnostics.
    if (pDate != nullptr) {
        *pDate = DateOf(f);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBCCharToTimeS(DBCHANDLE hMsgQueue, DBCTIME* pTime, const KSTCHAR_T* String,
                         DBCLEN cString) {
    std::string_view text;
    Fields f;
    int match = ReadableText(String, cString, &text)
                    ? FirstMatch(text, {kTimeOfTimestampWithFraction, kTimeOfTimestamp, kTime}, &f)
                    : -1;
    if (match < 0) {
        f = Fields{};
        ks::dbc::RegisterValueError(hMsgQueue, "22018", DBCMSG_NO_TIME_TIMESTAMP_LITERAL_S);
    } else if (match == 0 && f.scan.fraction_nonzero) {
        // Only the loss of a fraction is reported; the date in front of the time is dropped
        // without a message.
        ks::dbc::RegisterTruncation(hMsgQueue);
    }
    if (pTime != nullptr) {
        *pTime = TimeOf(f, 0);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBCCharToTimestampS(DBCHANDLE hMsgQueue, DBCTIMESTAMP* pTimestamp,
                              const KSTCHAR_T* String, DBCLEN cString) {
    std::string_view text;
    Fields f;
    int match = ReadableText(String, cString, &text)
                    ? FirstMatch(text, {kTimestampWithFraction, kTimestamp, kDate, kTime}, &f)
                    : -1;
    // Stays all zero when nothing matches, so the failure branch needs no clearing of `f`.
    DBCTIMESTAMP ts{};
    if (match < 0) {
        ks::dbc::RegisterValueError(hMsgQueue, "22018", DBCMSG_NO_DATETIME_LITERAL_S);
    } else if (match == 3) {
        // Index 3 is kTime, a time without a date, so the date comes from the local calendar.
        ks::os::LocalDate today = ks::os::Today();
        DBCTIME time = TimeOf(f, 0);
        ts = {static_cast<std::int16_t>(today.year),
              today.month,
              today.day,
              time.hour,
              time.minute,
              time.second,
              0};
    } else {
        // FirstMatch starts each layout with zeroed fields, so a match of kDate finds zeros at
        // indexes 3 to 6 and yields midnight without a fraction.
        DBCDATE date = DateOf(f);
        DBCTIME time = TimeOf(f, 3);
        ts = {date.year,
              date.month,
              date.day,
              time.hour,
              time.minute,
              time.second,
              static_cast<std::uint32_t>(f.value[6])};
    }
    if (pTimestamp != nullptr) {
        *pTimestamp = ts;
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
