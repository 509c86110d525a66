// Parameters of the date, time and timestamp SQL types, and dates and times
// as text for character parameters. Fields out of range, and time fields
// that a date parameter would drop, are refused ("22008").
#include <cstdio>
#include <string_view>

#include "brisant/driver/convert/outcome.h"
#include "brisant/driver/convert/parameter/paramconvert_families.h"
#include "lib/dbc/datatypes/civilcalendar.h"
#include "lib/dbc/datatypes/convert.h"

namespace ks::driver::convert {

namespace {

// Brings a bound date, time, timestamp or text datum into one common timestamp, then reduces that
// to what the SQL type holds. ParamToDatetime picks the kind, and ReadDatetime loads the structure
// or passes text through ParseLiteral. Parts the source lacks are held as zeros, so two flags
// travel along to tell a missing part from a real zero. The checks for loss and range run on the
// common form, after reading. DatetimeCTypeText goes the other way, from structure to text.
enum class Kind { kDate, kTime, kTimestamp };

// Whatever is neither a date nor a time counts as a timestamp, so the caller must pass only
// datetime types.
Kind KindOf(SQLSMALLINT sql_type) {
    if (sql_type == SQL_DATE || sql_type == SQL_TYPE_DATE) {
        return Kind::kDate;
    }
    return sql_type == SQL_TIME || sql_type == SQL_TYPE_TIME ? Kind::kTime : Kind::kTimestamp;
}

bool IsDateCType(SQLSMALLINT c_type) {
    return c_type == SQL_C_DATE || c_type == SQL_C_TYPE_DATE;
}
bool IsTimeCType(SQLSMALLINT c_type) {
    return c_type == SQL_C_TIME || c_type == SQL_C_TYPE_TIME;
}
bool IsTimestampCType(SQLSMALLINT c_type) {
    return c_type == SQL_C_TIMESTAMP || c_type == SQL_C_TYPE_TIMESTAMP;
}

bool ValidDate(const DBCTIMESTAMP& ts) {
    return ks::calendar::IsCalendarDate(ts.year, ts.month, ts.day);
}

// The fraction is in nanoseconds, so 999999999 is the largest accepted.
bool ValidTime(const DBCTIMESTAMP& ts) {
    return ks::calendar::IsClockTime(ts.hour, ts.minute, ts.second) && ts.fraction < 1000000000u;
}

// The text of a date, time or timestamp literal: after leading blanks, an
// ODBC escape ("{d '1999-01-05'}") gives the characters between its first
// two single quotes, anything else is taken whole.
std::string_view LiteralText(std::string_view text) {
    // The result is a view into the argument and is valid only as long as those characters are.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    text.remove_prefix(first);
    if (text.front() != '{') {
        return text;
    }
    const std::size_t open = text.find('\'');
    if (open == std::string_view::npos) {
        return {};
    }
    const std::size_t close = text.find('\'', open + 1);
    // In "{d '1999-01-05'}" the quotes are at 3 and 14, so 14 - 3 - 1 = 10 characters are taken.
    // Without a closing quote, npos as the count takes the rest.
    return text.substr(open + 1, close == std::string_view::npos ? close : close - open - 1);
}

// Text read by the parameter's kind. A reader's "01004" (a time or fraction
// dropped) means data the parameter cannot take: "22008".
bool ParseLiteral(DBCHANDLE queue, Kind kind, const std::string& chars, DBCTIMESTAMP& ts) {
    // The view may end in the middle of the string, before a quote, so a copy is made to give the
    // reader terminated text.
    const std::string text(LiteralText(chars));
    // The reader writes to a queue of its own so that its truncation warning can be dropped and
    // replaced by an error. If that queue cannot be created, messages go straight to the caller's.
    ScratchQueue scratch = MakeScratchQueue(queue);
    DBCHANDLE parse_queue = scratch ? scratch.get() : queue;
    DBCRETURN code;
    const auto length = static_cast<DBCLEN>(text.size());
    if (kind == Kind::kDate) {
        DBCDATE date{};
        code = DBCCharToDateS(parse_queue, &date, text.c_str(), length);
        ts = DBCTIMESTAMP{date.year, date.month, date.day, 0, 0, 0, 0};
    } else if (kind == Kind::kTime) {
        DBCTIME time{};
        code = DBCCharToTimeS(parse_queue, &time, text.c_str(), length);
        ts = DBCTIMESTAMP{0, 0, 0, time.hour, time.minute, time.second, 0};
    } else {
        code = DBCCharToTimestampS(parse_queue, &ts, text.c_str(), length);
    }
    // A positive code is a warning that something was cut. The scratch messages are destroyed with
    // their queue, leaving only "22008".
    if (code > 0) {
        RegisterDatetimeOverflow(queue);
        return false;
    }
    // With no truncation, the reader's own diagnostics, such as the reason for a failure, are
    // handed on to the caller.
    if (scratch) {
        DBCMoveMessagesS(queue, scratch.get());
    }
    return code == DBC_SUCCESS;
}

// The application's datum as a timestamp, with `has_date` and `has_time`
// telling which parts it carries.
bool ReadDatetime(DBCHANDLE queue, Kind kind, const ParameterSource& source, DBCTIMESTAMP& ts,
                  bool& has_date, bool& has_time) {
    SQLSMALLINT c_type = source.c_type;
    // Default and binary data are both read as the structure that matches the parameter's own
    // kind.
    if (c_type == SQL_C_DEFAULT || c_type == SQL_C_BINARY) {
        c_type = kind == Kind::kDate   ? SQL_C_TYPE_DATE
                 : kind == Kind::kTime ? SQL_C_TYPE_TIME
                                       : SQL_C_TYPE_TIMESTAMP;
    }
    if (IsDateCType(c_type)) {
        const auto date = LoadDatum<SQL_DATE_STRUCT>(source.data);
        ts = DBCTIMESTAMP{date.year, date.month, date.day, 0, 0, 0, 0};
        has_date = true;
        has_time = false;
        return true;
    }
    if (IsTimeCType(c_type)) {
        const auto time = LoadDatum<SQL_TIME_STRUCT>(source.data);
        ts = DBCTIMESTAMP{0, 0, 0, time.hour, time.minute, time.second, 0};
        has_date = false;
        has_time = true;
        return true;
    }
    if (IsTimestampCType(c_type)) {
        const auto stamp = LoadDatum<SQL_TIMESTAMP_STRUCT>(source.data);
        ts = DBCTIMESTAMP{stamp.year,   stamp.month,  stamp.day,     stamp.hour,
                          stamp.minute, stamp.second, stamp.fraction};
        has_date = true;
        has_time = true;
        return true;
    }
    if (IsTextCType(c_type)) {
        std::string chars;
        if (!ReadParamChars(queue, source, chars) || !ParseLiteral(queue, kind, chars, ts)) {
            return false;
        }
        // Text is parsed by the parameter's kind, so it supplies exactly the parts that kind has.
        has_date = kind != Kind::kTime;
        has_time = kind != Kind::kDate;
        return true;
    }
    RegisterNotSupported(queue);
    return false;
}

}  // namespace

// Returns false and leaves the text alone when the C type is not a date, time or timestamp, so the
// caller can tell that nothing was written.
bool DatetimeCTypeText(const ParameterSource& source, std::string& text) {
    char printed[64];
    if (IsDateCType(source.c_type)) {
        const auto d = LoadDatum<SQL_DATE_STRUCT>(source.data);
        std::snprintf(printed, sizeof printed, "%4d-%2u-%2u", d.year, d.month, d.day);
    } else if (IsTimeCType(source.c_type)) {
        const auto t = LoadDatum<SQL_TIME_STRUCT>(source.data);
        std::snprintf(printed, sizeof printed, "%2u:%2u:%2u", t.hour, t.minute, t.second);
    } else if (IsTimestampCType(source.c_type)) {
        const auto ts = LoadDatum<SQL_TIMESTAMP_STRUCT>(source.data);
        std::snprintf(printed, sizeof printed, "%4d-%2u-%2u %2u:%2u:%2u", ts.year, ts.month, ts.day,
                      ts.hour, ts.minute, ts.second);
        // Stored now because the buffer is reused for the fraction.
        text = printed;
        // A fraction is kept, not dropped.
        if (ts.fraction != 0) {
            // A fraction of 500000000 prints as ".500000000" and is trimmed to ".5". Zero is
            // excluded beforehand, since trimming it would leave a lone point.
            std::snprintf(printed, sizeof printed, ".%09u", static_cast<unsigned>(ts.fraction));
            std::string fraction = printed;
            fraction.erase(fraction.find_last_not_of('0') + 1);
            text += fraction;
        }
        return true;
    } else {
        return false;
    }
    text = printed;
    return true;
}

DBCRETURN ParamToDatetime(DBCHANDLE queue, SQLSMALLINT sql_type, const ParameterSource& source,
                          DBCVALUE& value) {
    const Kind kind = KindOf(sql_type);
    DBCTIMESTAMP ts{};
    bool has_date = false;
    bool has_time = false;
    if (!ReadDatetime(queue, kind, source, ts, has_date, has_time)) {
        return DBC_ERROR;
    }
    // A date parameter takes no time of day, a time parameter no fraction.
    const bool dropped = (kind == Kind::kDate &&
                          (ts.hour != 0 || ts.minute != 0 || ts.second != 0 || ts.fraction != 0)) ||
                         (kind == Kind::kTime && ts.fraction != 0);
    // A part is checked only if the kind uses it and the source has it. A timestamp bound to a
    // time parameter therefore has its date fields ignored, whatever they hold.
    const bool needs_date = kind != Kind::kTime && has_date;
    const bool needs_time = kind != Kind::kDate && has_time;
    // This comes before the loss and range checks so that a time bound to a date parameter is
    // reported as an unsupported pair, not as an overflow caused by its hours.
    if ((kind == Kind::kDate && !has_date) || (kind == Kind::kTime && !has_time)) {
        RegisterNotSupported(queue);
        return DBC_ERROR;
    }
    if (dropped || (needs_date && !ValidDate(ts)) || (needs_time && !ValidTime(ts))) {
        RegisterDatetimeOverflow(queue);
        return DBC_ERROR;
    }
    // The value is written only after every check has passed, so the error returns above leave it
    // untouched.
    switch (kind) {
        case Kind::kDate:
            value.type = DBC_VALUE_DATE;
            value.data.d = DBCDATE{ts.year, ts.month, ts.day};
            break;
        case Kind::kTime:
            value.type = DBC_VALUE_TIME;
            value.data.t = DBCTIME{ts.hour, ts.minute, ts.second};
            break;
        case Kind::kTimestamp:
            value.type = DBC_VALUE_TIMESTAMP;
            value.data.ts = ts;
            break;
    }
    return DBC_SUCCESS;
}

}  // namespace ks::driver::convert
