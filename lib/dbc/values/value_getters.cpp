// Values as C scalars and as date, time, timestamp and interval records.
#include <cstdint>
#include <type_traits>

#include "lib/dbc/datatypes/intwrap.h"
#include "lib/dbc/datatypes/convert.h"
#include "lib/dbc/datatypes/convert_double.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/dbc/datatypes/value_decimal.h"
#include "lib/dbc/datatypes/value_errors.h"

namespace {

// The single field of a YEAR, MONTH, DAY, HOUR or MINUTE interval; false for
// any other interval (a SECOND interval included).
bool SingleField(const DBCINTERVAL& iv, std::int32_t* field) {
    // An interval over several fields, such as DAY TO HOUR, has no single number to give.
    if (iv.start != iv.end) {
        return false;
    }
    switch (iv.start) {
        case DBC_INTERVAL_YEAR:
            *field = iv.year;
            return true;
        case DBC_INTERVAL_MONTH:
            *field = iv.month;
            return true;
        case DBC_INTERVAL_DAY:
            *field = iv.day;
            return true;
        case DBC_INTERVAL_HOUR:
            *field = iv.hour;
            return true;
        case DBC_INTERVAL_MINUTE:
            *field = iv.minute;
            return true;
        default:
            return false;
    }
}

// Up to four bytes read as a little-endian unsigned number.
bool BytesAsNumber(const DBCVALUE& v, std::int32_t* number) {
    // The length is resolved first, and more than four bytes are refused instead of being cut to
    // fit 32 bits.
    DBCLEN length = DBCByteLengthS(v.data.binary.data, v.data.binary.length);
    if (length > 4) {
        return false;
    }
    // Starting from 0 makes absent high bytes count as 0, so an empty binary value reads as 0.
    std::uint32_t bits = 0;
    for (DBCLEN i = 0; i < length; ++i) {
        // Byte i lands at bit 8 * i: the bytes 01 02 give 1 + 2 * 256 = 513. The widening to
        // unsigned comes before the shift, because a high byte of 0x80 or more shifted by 24 would
        // not fit an int.
        bits |= std::uint32_t{v.data.binary.data[i]} << (8 * i);
    }
    *number = static_cast<std::int32_t>(bits);
    // With all four bytes present the top bit becomes the sign, so FF FF FF FF comes out as -1.
    return true;
}

// The 32-bit integer of a value into `number`; false when the type has none.
// A text that does not parse leaves `number` alone (the parser reports it).
bool IntegerOf(DBCHANDLE hMsgQueue, const DBCVALUE& v, std::int32_t& number) {
    double parsed = 0.0;
    switch (v.type) {
        case DBC_VALUE_NULL:
            // NULL reads as 0 without a message; a caller that must tell it from a real 0 has to
            // look at the value's type.
            number = 0;
            return true;
        case DBC_VALUE_INTEGER:
            number = v.data.i;
            return true;
        case DBC_VALUE_DOUBLE:
            number = ks::math::TruncateToInt32(v.data.f);
            return true;
        case DBC_VALUE_DECIMAL:
            // The fraction is cut off before the conversion to double, which could round up:
            // 0.99999999999999999999 becomes 1.0 as a double, but its whole part is 0.
            number = ks::math::TruncateToInt32(
                static_cast<double>(ks::dbc::ExactTruncated(ks::dbc::ExactOf(v))));
            return true;
        case DBC_VALUE_CHAR:
            if (ks::dbc::CharToDouble(hMsgQueue, v.data.string.data, v.data.string.length,
                                      &parsed)) {
                number = ks::math::TruncateToInt32(parsed);
            }
            // True even when the parse failed, so that Get does not add a type mismatch to the
            // parser's own message.
            return true;
        case DBC_VALUE_BINARY:
            return BytesAsNumber(v, &number);
        case DBC_VALUE_INTERVAL:
            return SingleField(v.data.interval, &number);
        default:
            return false;
    }
}

// Runs `convert` when both the value and the output are there; a conversion
// that the value's type does not allow (`convert` answers false) is a
// mismatch. Returns the queue's code.
template <typename Out, typename Convert>
DBCRETURN Get(DBCHANDLE hMsgQueue, const DBCVALUE* value, Out* out, Convert convert) {
    // The pointer tests must stand before the call, which dereferences both. A null value or
    // output skips the conversion and registers nothing, and the output stays as it was.
    if (value != nullptr && out != nullptr && !convert(*value, *out)) {
        ks::dbc::RegisterTypeMismatch(hMsgQueue);
    }
    // The result is the queue's code and not the converter's answer, so problems registered inside
    // a conversion reach the caller this way.
    return DBCGetMsgCodeS(hMsgQueue);
}

// DBCGetValueIntDataS passes its int pointer on as an std::int32_t pointer, which works only while
// the two are the same type.
static_assert(std::is_same_v<int, std::int32_t>, "the int getter shares the long getter's rules");

}  // namespace

DBCRETURN DBCGetValueLongDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value, std::int32_t* Long) {
    return Get(hMsgQueue, Value, Long, [hMsgQueue](const DBCVALUE& v, std::int32_t& out) {
        return IntegerOf(hMsgQueue, v, out);
    });
}

DBCRETURN DBCGetValueIntDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value, int* Integer) {
    return DBCGetValueLongDataS(hMsgQueue, Value, Integer);
}

DBCRETURN DBCGetValueDoubleDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value, double* Double) {
    return Get(hMsgQueue, Value, Double, [hMsgQueue](const DBCVALUE& v, double& out) {
        // Declared ahead of the switch because a jump to a later case label may not pass an
        // initialised declaration.
        std::int32_t field = 0;
        switch (v.type) {
            case DBC_VALUE_NULL:
                out = 0.0;
                return true;
            case DBC_VALUE_INTEGER:
                out = v.data.i;
                return true;
            case DBC_VALUE_DOUBLE:
                out = v.data.f;
                return true;
            case DBC_VALUE_DECIMAL:
                out = ks::dbc::ExactToDouble(ks::dbc::ExactOf(v));
                return true;
            case DBC_VALUE_CHAR:
                // As in IntegerOf, unreadable text is not a type mismatch, so the branch answers
                // true whatever the conversion does.
                DBCCharToDoubleS(hMsgQueue, &out, v.data.string.data, v.data.string.length);
                return true;
            case DBC_VALUE_INTERVAL:
                if (SingleField(v.data.interval, &field)) {
                    out = field;
                    return true;
                }
                return false;
            // Binary values end here as a mismatch, although the integer getter accepts them up to
            // four bytes.
            default:
                return false;
        }
    });
}

DBCRETURN DBCGetValueDateDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value, DBCDATE* Date) {
    return Get(hMsgQueue, Value, Date, [hMsgQueue](const DBCVALUE& v, DBCDATE& out) {
        switch (v.type) {
            case DBC_VALUE_NULL:
                // NULL gives a record of zeros, which is not a calendar date.
                out = DBCDATE{};
                return true;
            case DBC_VALUE_CHAR:
                DBCCharToDateS(hMsgQueue, &out, v.data.string.data, v.data.string.length);
                return true;
            case DBC_VALUE_DATE:
                out = v.data.d;
                return true;
            case DBC_VALUE_TIMESTAMP:
                // The time of day is dropped: 2024-05-01 13:45:00 gives 2024-05-01.
                out = {v.data.ts.year, v.data.ts.month, v.data.ts.day};
                return true;
            // A TIME is refused here; only the timestamp getter takes a current date to complete
            // it with.
            default:
                return false;
        }
    });
}

DBCRETURN DBCGetValueTimeDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value, DBCTIME* Time) {
    return Get(hMsgQueue, Value, Time, [hMsgQueue](const DBCVALUE& v, DBCTIME& out) {
        switch (v.type) {
            case DBC_VALUE_NULL:
                out = DBCTIME{};
                return true;
            case DBC_VALUE_CHAR:
                DBCCharToTimeS(hMsgQueue, &out, v.data.string.data, v.data.string.length);
                return true;
            case DBC_VALUE_TIME:
                out = v.data.t;
                return true;
            case DBC_VALUE_TIMESTAMP:
                // The date and the fraction are dropped, so 13:45:10 with any fraction gives
                // 13:45:10.
                out = {v.data.ts.hour, v.data.ts.minute, v.data.ts.second};
                return true;
            default:
                return false;
        }
    });
}

DBCRETURN DBCGetValueTimestampDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value,
                                    const DBCTIMESTAMP* Now, DBCTIMESTAMP* Timestamp) {
    // Without Now the date fields are 0, and a TIME then yields a timestamp with year, month and
    // day 0. The lambda may hold a reference to this local because Get calls it before returning.
    const DBCTIMESTAMP now = Now != nullptr ? *Now : DBCTIMESTAMP{};
    return Get(
        hMsgQueue, Value, Timestamp, [hMsgQueue, &now](const DBCVALUE& v, DBCTIMESTAMP& out) {
            switch (v.type) {
                case DBC_VALUE_NULL:
                    out = DBCTIMESTAMP{};
                    return true;
                case DBC_VALUE_CHAR:
                    DBCCharToTimestampS(hMsgQueue, &out, v.data.string.data, v.data.string.length);
                    return true;
                case DBC_VALUE_DATE:
                    // A date becomes midnight at its start.
                    out = {v.data.d.year, v.data.d.month, v.data.d.day, 0, 0, 0, 0};
                    return true;
                case DBC_VALUE_TIME:
                    // The date comes from Now and the fraction is 0: 13:45:00 with a Now on
                    // 2024-05-01 gives 2024-05-01 13:45:00.
                    out = {now.year,        now.month,       now.day, v.data.t.hour,
                           v.data.t.minute, v.data.t.second, 0};
                    return true;
                case DBC_VALUE_TIMESTAMP:
                    out = v.data.ts;
                    return true;
                default:
                    return false;
            }
        });
}

DBCRETURN DBCGetValueIntervalDataS(DBCHANDLE hMsgQueue, const DBCVALUE* Value,
                                   DBCINTERVAL* Interval) {
    return Get(hMsgQueue, Value, Interval, [hMsgQueue](const DBCVALUE& v, DBCINTERVAL& out) {
        switch (v.type) {
            case DBC_VALUE_NULL:
                out = DBCINTERVAL{};
                return true;
            case DBC_VALUE_CHAR:
                DBCCharToIntervalS(hMsgQueue, &out, v.data.string.data, v.data.string.length);
                return true;
            case DBC_VALUE_INTERVAL:
                out = v.data.interval;
                return true;
            // Numbers are refused: a one-field interval can be read as an integer, but an integer
            // does not say which field it would fill.
            default:
                return false;
        }
    });
}
