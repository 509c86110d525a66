// Text to interval.
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/datatypes/interval.h"
#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/datatypes/scanpattern.h"
#include "lib/dbc/messages/truncation.h"
#include "lib/dbc/datatypes/value_errors.h"

namespace {

// The work buffer of the conversion holds this many characters and a NUL.
constexpr std::size_t kMostIntervalCharacters = 255;

// The border codes grow with the unit, so a valid pair never has a start below its end. Mixing
// year-month with day-time borders is caught by KindOfInterval.
bool InvalidBorders(int start, int end) {
    return start == 0 || end == 0 || start < end ||
           ks::dbc::KindOfInterval(start, end) == ks::dbc::IntervalKind::kInvalid;
}

// Reads the numbers of `layout` into the interval; false when none could be
// read or one does not fit 32 bits.
bool ReadFields(std::string_view text, const ks::dbc::IntervalLayout& layout,
                DBCINTERVAL* interval) {
    // Five is the most a layout asks for: day, hour, minute, second and fraction.
    std::array<std::int64_t, 5> numbers{};
    ks::dbc::ScanResult scan = ks::dbc::ScanPattern(text, layout.pattern, numbers);
    if (scan.count == 0 || scan.too_large) {
        return false;
    }
    // All numbers are checked before the first is stored, so a refused text leaves no field half
    // filled.
    for (int i = 0; i < scan.count; ++i) {
        if (numbers[i] < std::numeric_limits<std::int32_t>::min() ||
            numbers[i] > std::numeric_limits<std::int32_t>::max()) {
            return false;
        }
    }
    for (int i = 0; i < scan.count; ++i) {
        // Relies on the field numbers being consecutive from the leading field on: for hour to
        // second, "1:2:3" fills hour, minute and second, and the fraction stays zero.
        ks::dbc::FieldOfInterval(*interval, layout.first + i) =
            static_cast<std::int32_t>(numbers[i]);
    }
    return true;
}

}  // namespace

DBCRETURN DBCCharToIntervalS(DBCHANDLE hMsgQueue, DBCINTERVAL* Interval, const KSTCHAR_T* String,
                             DBCLEN cString) {
    // The borders are input held in the structure itself, so without it there is nothing to
    // convert and no message is added.
    if (Interval == nullptr) {
        return DBCGetMsgCodeS(hMsgQueue);
    }
    std::string_view text = ks::dbc::EffectiveText(String, cString);
    if (text.empty()) {
        ks::dbc::RegisterValueError(hMsgQueue, "22018", DBCMSG_NO_INTERVAL_LITERAL_S);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    // Has to come before the fields are reset, since invalid borders leave the caller's fields as
    // they were.
    if (InvalidBorders(Interval->start, Interval->end)) {
        ks::dbc::RegisterValueError(hMsgQueue, "22018", DBCMSG_INVALID_INTERVAL_FIELDS_S);
        return DBCGetMsgCodeS(hMsgQueue);
    }
    *Interval = DBCINTERVAL{Interval->start, Interval->end, 0, 0, 0, 0, 0, 0, 0};
    // Cutting is only a warning; the remaining text is still read.
    if (text.size() > kMostIntervalCharacters) {
        text = text.substr(0, kMostIntervalCharacters);
        ks::dbc::RegisterTruncation(hMsgQueue);
    }
    const ks::dbc::IntervalLayout* layout =
        ks::dbc::LayoutOfInterval(Interval->start, Interval->end);
    // The null test must stay first because the layout is dereferenced for the call. ReadFields
    // stores nothing when it fails, so the fields keep the zeros set above.
    if (layout == nullptr || !ReadFields(text, *layout, Interval)) {
        ks::dbc::RegisterValueError(hMsgQueue, "22018", DBCMSG_NO_INTERVAL_LITERAL_S);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
