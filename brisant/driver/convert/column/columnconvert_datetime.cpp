// Column values as C dates, times, timestamps and interval structures.
#include <cstdlib>

#include "brisant/driver/convert/column/columnconvert_families.h"
#include "brisant/driver/convert/outcome.h"
#include "lib/dbc/datatypes/convert.h"

namespace ks::driver::convert {

namespace {

// A character value parsed with one of the library's text readers, its
// diagnostics passed on; the reader's code.
template <typename Record, typename Reader>
DBCRETURN ParseChar(DBCHANDLE queue, const DBCVALUE& value, Reader reader, Record& record) {
    // The reader works on a queue of its own, and its messages join the caller's queue afterwards.
    // Without a scratch queue it writes to the caller's queue directly, and there is nothing to
    // move.
    ScratchQueue scratch = MakeScratchQueue(queue);
    DBCHANDLE parse_queue = scratch ? scratch.get() : queue;
    const DBCRETURN code = reader(parse_queue, &record,
                                  value.data.string.data != nullptr ? value.data.string.data : "",
                                  static_cast<DBCLEN>(CharValueLength(value)));
    if (scratch) {
        DBCMoveMessagesS(queue, scratch.get());
    }
    return code;
}

// The initializer is positional, so the arguments must keep the member order of SQL_DATE_STRUCT:
// year, month, day.
SQL_DATE_STRUCT DateOf(std::int16_t year, std::uint16_t month, std::uint16_t day) {
    return {year, month, day};
}

// Copies field by field in the member order of SQL_TIMESTAMP_STRUCT; the fraction is passed on
// unscaled.
SQL_TIMESTAMP_STRUCT TimestampOf(const DBCTIMESTAMP& ts) {
    return {ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second, ts.fraction};
}

// The buffer length is not handed on: for fixed-size C types ODBC ignores it, and the application
// must supply room for the whole record.
template <typename Record>
DBCRETURN Store(const Record& record, const ColumnTarget& target, Pieces* pieces) {
    return DeliverFixed(&record, sizeof record, target.data, pieces, target.length);
}

// Stores `record`, reporting "01S07" when `cut` dropped fields that were
// not zero.
template <typename Record>
DBCRETURN StoreCut(DBCHANDLE queue, const Record& record, bool cut, const ColumnTarget& target,
                   Pieces* pieces) {
    // The record is delivered even when fields were cut: "01S07" is a warning, and the application
    // still gets the shortened value.
    Store(record, target, pieces);
    if (cut) {
        RegisterFractionCut(queue);
        return DBC_SUCCESS_WITH_INFO;
    }
    return DBC_SUCCESS;
}

// Accepts character, date and timestamp values; a time has no date to give and is refused.
DBCRETURN ToDate(DBCHANDLE queue, const DBCVALUE& value, const ColumnTarget& target,
                 Pieces* pieces) {
    const auto& ts = value.data.ts;
    switch (value.type) {
        case DBC_VALUE_CHAR: {
            DBCDATE date{};
            const DBCRETURN code = ParseChar(queue, value, DBCCharToDateS, date);
            // A failed read returns before Store, so the target stays untouched. A code of 0 or
            // above is kept and returned after the store, so a warning from the reader reaches the
            // caller.
            if (code < 0) {
                return DBC_ERROR;
            }
            Store(DateOf(date.year, date.month, date.day), target, pieces);
            return code;
        }
        case DBC_VALUE_DATE:
            return Store(DateOf(value.data.d.year, value.data.d.month, value.data.d.day), target,
                         pieces);
        case DBC_VALUE_TIMESTAMP:
            // Any nonzero time field counts as a loss: 2024-05-01 00:00:00 gives the date with
            // plain success, while 2024-05-01 13:30:00 gives the same date with "01S07".
            return StoreCut(queue, DateOf(ts.year, ts.month, ts.day),
                            ts.hour != 0 || ts.minute != 0 || ts.second != 0 || ts.fraction != 0,
                            target, pieces);
        default:
            RegisterNotSupported(queue);
            return DBC_ERROR;
    }
}

// Accepts character, time and timestamp values; a date alone is refused.
DBCRETURN ToTime(DBCHANDLE queue, const DBCVALUE& value, const ColumnTarget& target,
                 Pieces* pieces) {
    const auto& ts = value.data.ts;
    switch (value.type) {
        case DBC_VALUE_CHAR: {
            DBCTIME time{};
            const DBCRETURN code = ParseChar(queue, value, DBCCharToTimeS, time);
            if (code < 0) {
                return DBC_ERROR;
            }
            Store(SQL_TIME_STRUCT{time.hour, time.minute, time.second}, target, pieces);
            return code;
        }
        case DBC_VALUE_TIME:
            return Store(
                SQL_TIME_STRUCT{value.data.t.hour, value.data.t.minute, value.data.t.second},
                target, pieces);
        case DBC_VALUE_TIMESTAMP:
            // Only a lost fraction is reported. Dropping the date part is no cut: 2024-05-01
            // 13:30:00 gives 13:30:00 with plain success, and a nonzero fraction turns that into
            // "01S07".
            return StoreCut(queue, SQL_TIME_STRUCT{ts.hour, ts.minute, ts.second}, ts.fraction != 0,
                            target, pieces);
        default:
            RegisterNotSupported(queue);
            return DBC_ERROR;
    }
}

// Every accepted type is first brought into one engine timestamp, which is then stored in a single
// place. Nothing is cut here, so the code can differ from success only through the text reader.
DBCRETURN ToTimestamp(DBCHANDLE queue, const DBCVALUE& value, const ColumnTarget& target,
                      Pieces* pieces) {
    // The zeroed record supplies the fields a value lacks: a date becomes midnight of that day.
    DBCTIMESTAMP ts{};
    DBCRETURN code = DBC_SUCCESS;
    switch (value.type) {
        case DBC_VALUE_CHAR:
            code = ParseChar(queue, value, DBCCharToTimestampS, ts);
            if (code < 0) {
                return DBC_ERROR;
            }
            break;
        case DBC_VALUE_DATE:
            ts.year = value.data.d.year;
            ts.month = value.data.d.month;
            ts.day = value.data.d.day;
            break;
        case DBC_VALUE_TIME:
            // A time alone has the date 0-0-0.
            ts.hour = value.data.t.hour;
            ts.minute = value.data.t.minute;
            ts.second = value.data.t.second;
            break;
        case DBC_VALUE_TIMESTAMP:
            ts = value.data.ts;
            break;
        default:
            RegisterNotSupported(queue);
            return DBC_ERROR;
    }
    Store(TimestampOf(ts), target, pieces);
    return code;
}

// The interval type of a value's leading and trailing fields; 0 for a pair
// that names none.
SQLINTERVAL IntervalTypeOf(int start, int end) {
    // The fields are numbered from 1 for the second up to 6 for the year, so the leading field's
    // number is never below the trailing one's. Start 4 with end 1 gives SQL_IS_DAY_TO_SECOND; a
    // single field has the same number twice.
    constexpr struct {
        int start, end;
        SQLINTERVAL type;
    } kTypes[] = {
        {6, 6, SQL_IS_YEAR},
        {5, 5, SQL_IS_MONTH},
        {4, 4, SQL_IS_DAY},
        {3, 3, SQL_IS_HOUR},
        {2, 2, SQL_IS_MINUTE},
        {1, 1, SQL_IS_SECOND},
        {6, 5, SQL_IS_YEAR_TO_MONTH},
        {4, 3, SQL_IS_DAY_TO_HOUR},
        {4, 2, SQL_IS_DAY_TO_MINUTE},
        {4, 1, SQL_IS_DAY_TO_SECOND},
        {3, 2, SQL_IS_HOUR_TO_MINUTE},
        {3, 1, SQL_IS_HOUR_TO_SECOND},
        {2, 1, SQL_IS_MINUTE_TO_SECOND},
    };
    for (const auto& entry : kTypes) {
        if (entry.start == start && entry.end == end) {
            return entry.type;
        }
    }
    // The ODBC interval types start at 1, so 0 cannot be mistaken for one of them.
    return static_cast<SQLINTERVAL>(0);
}

// Widening to long long before taking the absolute value keeps the lowest 32-bit integer defined:
// -2147483648 becomes 2147483648, which fits the unsigned result.
SQLUINTEGER Magnitude(std::int32_t field) {
    return static_cast<SQLUINTEGER>(std::llabs(field));
}

// Takes interval values only. The interval type comes from the value's own leading and trailing
// fields.
DBCRETURN ToInterval(DBCHANDLE queue, const DBCVALUE& value, const ColumnTarget& target,
                     Pieces* pieces) {
    if (value.type != DBC_VALUE_INTERVAL) {
        RegisterNotSupported(queue);
        return DBC_ERROR;
    }
    const DBCINTERVAL& iv = value.data.interval;
    SQL_INTERVAL_STRUCT out{};
    out.interval_type = IntervalTypeOf(iv.start, iv.end);
    // The year-month and day-second parts share a union, so the interval type decides which one is
    // filled and how a reader must take it.
    if (out.interval_type == SQL_IS_YEAR || out.interval_type == SQL_IS_MONTH ||
        out.interval_type == SQL_IS_YEAR_TO_MONTH) {
        out.intval.year_month.year = Magnitude(iv.year);
        out.intval.year_month.month = Magnitude(iv.month);
        // The structure holds unsigned fields and one sign for all. The engine's fields carry
        // their own signs, so a single negative one marks the whole interval: year -1 and month -2
        // become 1, 2 and SQL_TRUE.
        out.interval_sign = iv.year < 0 || iv.month < 0 ? SQL_TRUE : SQL_FALSE;
    } else if (out.interval_type != 0) {
        auto& ds = out.intval.day_second;
        ds.day = Magnitude(iv.day);
        ds.hour = Magnitude(iv.hour);
        ds.minute = Magnitude(iv.minute);
        ds.second = Magnitude(iv.second);
        ds.fraction = Magnitude(iv.fraction);
        const bool negative =
            iv.day < 0 || iv.hour < 0 || iv.minute < 0 || iv.second < 0 || iv.fraction < 0;
        out.interval_sign = negative ? SQL_TRUE : SQL_FALSE;
    }
    return Store(out, target, pieces);
}

}  // namespace

// Takes both the ODBC 2 codes and the SQL_C_TYPE_ codes. The range test relies on the interval
// codes being consecutive, from SQL_C_INTERVAL_YEAR to SQL_C_INTERVAL_MINUTE_TO_SECOND.
bool IsDatetimeCType(SQLSMALLINT c_type) {
    return c_type == SQL_C_DATE || c_type == SQL_C_TYPE_DATE || c_type == SQL_C_TIME ||
           c_type == SQL_C_TYPE_TIME || c_type == SQL_C_TIMESTAMP ||
           c_type == SQL_C_TYPE_TIMESTAMP ||
           (c_type >= SQL_C_INTERVAL_YEAR && c_type <= SQL_C_INTERVAL_MINUTE_TO_SECOND);
}

DBCRETURN ColumnToDatetime(DBCHANDLE queue, const DBCVALUE& value, const ColumnTarget& target,
                           SQLSMALLINT c_type, Pieces* pieces) {
    switch (c_type) {
        case SQL_C_DATE:
        case SQL_C_TYPE_DATE:
            return ToDate(queue, value, target, pieces);
        case SQL_C_TIME:
        case SQL_C_TYPE_TIME:
            return ToTime(queue, value, target, pieces);
        case SQL_C_TIMESTAMP:
        case SQL_C_TYPE_TIMESTAMP:
            return ToTimestamp(queue, value, target, pieces);
        // ConvertColumnValue calls this only after IsDatetimeCType accepted the type, so what is
        // left here is an interval. A type added to that test needs its own case above, or it
        // would be treated as one.
        default:
            return ToInterval(queue, value, target, pieces);
    }
}

}  // namespace ks::driver::convert
