// CONVERT to every target type, and AS_CHAR.
#include <cstdint>
#include <limits>

#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/sqloperators/scalarfn.h"
#include "lib/sqloperators/scalarfn_call.h"

namespace ks::sql::scalar {

namespace {

// Room for the text or bytes of a value that is neither text nor bytes.
constexpr std::uint64_t kOtherValueRoom = 100;

// Converts the first argument to the type named by the call's selector, or views bytes as text for
// AS_CHAR. ConvertFunction answers null arguments first, and Convert then picks a helper or a
// reader and setter pair of Call. Text and binary targets reserve room from the source's type and
// length, let the library write into it, and then set the length actually used.
DBCLEN TextLength(const DBCVALUE& v) {
    return DBCLengthS(v.data.string.data, v.data.string.length);
}

DBCLEN ByteLength(const DBCVALUE& v) {
    return DBCByteLengthS(v.data.binary.data, v.data.binary.length);
}

void ToBinary(const Call& call) {
    const DBCVALUE& v = call.Arg(0);
    std::uint64_t room = v.type == DBC_VALUE_CHAR     ? TextLength(v)
                         : v.type == DBC_VALUE_BINARY ? ByteLength(v)
                                                      : kOtherValueRoom;
    KSBYTE_T* out = call.NewBytes(room);
    DBCLEN length = 0;
    if (out != nullptr &&
        DBCGetValueBinaryDataS(call.queue(), &v, out, static_cast<DBCLEN>(room), &length) >= 0) {
        // Takes the smaller of the reported length and the room, so the view never reaches past
        // the buffer.
        call.SetBytesView(out,
                          length < static_cast<DBCLEN>(room) ? length : static_cast<DBCLEN>(room));
    }
}

void ToText(const Call& call) {
    const DBCVALUE& v = call.Arg(0);
    // Bytes get two characters each, so a binary value of 3 bytes gets room for 6.
    std::uint64_t room = v.type == DBC_VALUE_CHAR     ? TextLength(v)
                         : v.type == DBC_VALUE_BINARY ? 2 * std::uint64_t(ByteLength(v))
                                                      : kOtherValueRoom;
    char* out = call.NewText(room);
    // The capacity passed is one more than the room, to count the terminator that NewText places
    // after the text.
    if (out != nullptr &&
        DBCGetValueTextDataS(call.queue(), &v, out, static_cast<DBCLEN>(room + 1), 6) >= 0) {
        // The room is an upper bound, so the length is measured again up to the NUL: an integer 42
        // written into 100 characters becomes a text of length 2.
        call.SetView({out, static_cast<std::size_t>(DBCLengthS(out, DBC_NTS))});
    }
}

void ToInteger(const Call& call, std::int32_t low, std::int32_t high) {
    std::int32_t n = 0;
    if (!call.ReadInteger(0, &n)) {
        return;
    }
    // ReadInteger has already truncated and held the value to 32 bits; this narrows it to the
    // target. For TINYINT, 127.9 arrives as 127 and passes, while 200 is a range error. For
    // SMALLINT, 40000 is one.
    if (n < low || n > high) {
        call.RangeError();
        return;
    }
    call.SetInteger(n);
}

void Convert(const Call& call) {
    switch (call.selector()) {
        case kToBinary:
        case kToVarbinary:
        case kToLongvarbinary:
            ToBinary(call);
            break;
        case kToChar:
        case kToVarchar:
        case kToLongvarchar:
            ToText(call);
            break;
        case kToBit: {
            std::int32_t n = 0;
            if (call.ReadInteger(0, &n)) {
                call.SetInteger(n % 2);
            }
            break;
        }
        case kToDate:
        case kToTypeDate: {
            DBCDATE d{};
            if (call.ReadDate(0, &d)) {
                call.SetDate(d);
            }
            break;
        }
        case kToTime:
        case kToTypeTime: {
            DBCTIME t{};
            if (call.ReadTime(0, &t)) {
                call.SetTime(t);
            }
            break;
        }
        case kToTimestamp:
        case kToTypeTimestamp: {
            DBCTIMESTAMP ts{};
            if (call.ReadTimestamp(0, &ts)) {
                call.SetTimestamp(ts);
            }
            break;
        }
        case kToDecimal:
        case kToNumeric:
            // Exact numbers stay exact; the others become doubles.
            if (ks::dbc::Exact x; call.ReadExact(0, &x)) {
                call.SetExact(x);
                break;
            }
            // Reached by whatever ReadExact refuses: integers and doubles, for example, and short
            // number texts such as '1.5'.
            [[fallthrough]];
        case kToDouble:
        case kToFloat:
        case kToReal: {
            double f = 0.0;
            if (call.ReadDouble(0, &f)) {
                call.SetDouble(f);
            }
            break;
        }
        case kToInteger:
            ToInteger(call, std::numeric_limits<std::int32_t>::min(),
                      std::numeric_limits<std::int32_t>::max());
            break;
        case kToSmallint:
            ToInteger(call, std::numeric_limits<std::int16_t>::min(),
                      std::numeric_limits<std::int16_t>::max());
            break;
        case kToTinyint:
            ToInteger(call, std::numeric_limits<std::int8_t>::min(),
                      std::numeric_limits<std::int8_t>::max());
            break;
        default:
            // An unknown target gives null, not an undefined result, so a comparison with it is
            // not UNKNOWN on its account.
            call.SetNull();
            break;
    }
}

}  // namespace

void ConvertFunction(const Call& call, int code) {
    // Comes before the target is looked at, so null converts to null for every target and the
    // helpers need no null case.
    if (call.IsNull(0)) {
        call.SetNull();
    } else if (code == kFnAsChar) {
        const DBCVALUE& v = call.Arg(0);
        if (v.type == DBC_VALUE_BINARY) {
            // The bytes are reinterpreted in place, not converted: 41 42 reads as 'AB', whereas
            // CONVERT to CHAR goes through the library's text conversion into a new buffer.
            call.SetView({reinterpret_cast<const char*>(v.data.binary.data),
                          static_cast<std::size_t>(ByteLength(v))});
        } else {
            call.SetNull();
        }
    } else {
        Convert(call);
    }
}

}  // namespace ks::sql::scalar
