// Reading parameter values from the application's buffers. A number that
// the data source cannot hold exactly is refused, never rounded or cut.
#include "brisant/driver/statement/paramvalue.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "lib/dbc/msgqueue.h"

namespace ks::driver {

namespace {

// Reads one parameter value out of application memory into a DBCVALUE, choosing the form by C
// type: integers become 32-bit integers or doubles, while characters and bytes are copied into a
// separate string. ReadParameterDatum does the reading, and PointAtBytes later joins a character
// or binary value to its string. Between the two calls such a value has a type but no pointers, so
// it must not reach the client yet. Load uses memcpy because an application buffer need not be
// aligned for the type.
template <typename T>
T Load(const void* data) {
    T datum;
    std::memcpy(&datum, data, sizeof datum);
    return datum;
}

// The cast checks nothing, so callers must pass a number that fits 32 bits; types that may exceed
// them come through SetWideInteger.
void SetInteger(DBCVALUE& value, std::int64_t number) {
    value.type = DBC_VALUE_INTEGER;
    value.data.i = static_cast<std::int32_t>(number);
}

void SetDouble(DBCVALUE& value, double number) {
    value.type = DBC_VALUE_DOUBLE;
    value.data.f = number;
}

// An integer as an integer value when it fits 32 bits, else as a double
// when that holds it exactly.
bool SetWideInteger(DBCHANDLE queue, DBCVALUE& value, long double number) {
    // Both bounds are included: 2147483647 stays an integer, 2147483648 goes on as a double.
    if (number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::int32_t>::max()) {
        SetInteger(value, static_cast<std::int64_t>(number));
        return true;
    }
    constexpr long double kExact = 9007199254740992.0L;  // 2^53
    // A double holds every integer up to 2^53 of either sign. Beyond that gaps begin, so
    // 9007199254740994 is refused although that very number would fit.
    if (std::fabs(number) > kExact) {
        DBCRegisterMsgS(queue, "22003", 0, DBC_ERROR, "Numeric value out of range");
        return false;
    }
    SetDouble(value, static_cast<double>(number));
    return true;
}

// The size is explicit, so NUL bytes inside the data are kept. The pointers stay unset because the
// string may still grow or move before the handover.
void SetBytes(DBCVALUE& value, int type, const void* data, std::size_t size, std::string& bytes) {
    bytes.assign(static_cast<const char*>(data), size);
    value.type = type;
}

}  // namespace

bool ReadParameterDatum(DBCHANDLE queue, SQLSMALLINT c_type, const void* data, SQLLEN length,
                        DBCVALUE& value, std::string& bytes) {
    // Cleared first, so a refused value leaves an empty DBCVALUE and not what the caller's slot
    // held before.
    value = DBCVALUE{};
    switch (c_type) {
        case SQL_C_CHAR:
        case SQL_C_BINARY: {
            // Any negative length is read as SQL_NTS, so the data must then contain a NUL, binary
            // data too.
            const auto size = length == SQL_NTS || length < 0
                                  ? std::strlen(static_cast<const char*>(data))
                                  : static_cast<std::size_t>(length);
            // The client's lengths are of type DBCLEN; a larger size would not survive the cast in
            // PointAtBytes.
            if (size > static_cast<std::size_t>(std::numeric_limits<DBCLEN>::max())) {
                DBCRegisterMsgS(queue, "22001", 0, DBC_ERROR, "String data, right truncated");
                return false;
            }
            SetBytes(value, c_type == SQL_C_CHAR ? DBC_VALUE_CHAR : DBC_VALUE_BINARY, data, size,
                     bytes);
            return true;
        }
        case SQL_C_SHORT:
        case SQL_C_SSHORT:
            SetInteger(value, Load<std::int16_t>(data));
            return true;
        case SQL_C_USHORT:
            SetInteger(value, Load<std::uint16_t>(data));
            return true;
        case SQL_C_LONG:
        case SQL_C_SLONG:
            SetInteger(value, Load<std::int32_t>(data));
            return true;
        case SQL_C_ULONG:
            // The upper half of the unsigned range exceeds the signed maximum: 4000000000 becomes
            // a double.
            return SetWideInteger(queue, value, Load<std::uint32_t>(data));
        case SQL_C_TINYINT:
        case SQL_C_STINYINT:
            SetInteger(value, Load<std::int8_t>(data));
            return true;
        case SQL_C_UTINYINT:
        case SQL_C_BIT:
            SetInteger(value, Load<std::uint8_t>(data));
            return true;
        case SQL_C_SBIGINT:
            return SetWideInteger(queue, value, static_cast<long double>(Load<std::int64_t>(data)));
        case SQL_C_UBIGINT:
            return SetWideInteger(queue, value,
                                  static_cast<long double>(Load<std::uint64_t>(data)));
        case SQL_C_FLOAT:
            SetDouble(value, Load<float>(data));
            return true;
        case SQL_C_DOUBLE:
            SetDouble(value, Load<double>(data));
            return true;
        case SQL_C_TYPE_DATE: {
            const auto date = Load<SQL_DATE_STRUCT>(data);
            value.type = DBC_VALUE_DATE;
            value.data.d = {date.year, date.month, date.day};
            return true;
        }
        case SQL_C_TYPE_TIME: {
            const auto time = Load<SQL_TIME_STRUCT>(data);
            value.type = DBC_VALUE_TIME;
            value.data.t = {time.hour, time.minute, time.second};
            return true;
        }
        case SQL_C_TYPE_TIMESTAMP: {
            const auto stamp = Load<SQL_TIMESTAMP_STRUCT>(data);
            value.type = DBC_VALUE_TIMESTAMP;
            value.data.ts = {stamp.year,   stamp.month,  stamp.day,     stamp.hour,
                             stamp.minute, stamp.second, stamp.fraction};
            return true;
        }
        default:
            DBCRegisterMsgS(queue, "HYC00", 0, DBC_ERROR, "Optional feature not implemented");
            return false;
    }
}

// The sizes match the types that ReadParameterDatum loads, so a type added there needs its case
// here as well.
std::size_t CTypeSize(SQLSMALLINT c_type) {
    switch (c_type) {
        case SQL_C_SHORT:
        case SQL_C_SSHORT:
        case SQL_C_USHORT:
            return sizeof(SQLSMALLINT);
        case SQL_C_LONG:
        case SQL_C_SLONG:
        case SQL_C_ULONG:
            return sizeof(SQLINTEGER);
        case SQL_C_TINYINT:
        case SQL_C_STINYINT:
        case SQL_C_UTINYINT:
        case SQL_C_BIT:
            return 1;
        case SQL_C_SBIGINT:
        case SQL_C_UBIGINT:
            return sizeof(SQLBIGINT);
        case SQL_C_FLOAT:
            return sizeof(float);
        case SQL_C_DOUBLE:
            return sizeof(double);
        case SQL_C_TYPE_DATE:
            return sizeof(SQL_DATE_STRUCT);
        case SQL_C_TYPE_TIME:
            return sizeof(SQL_TIME_STRUCT);
        case SQL_C_TYPE_TIMESTAMP:
            return sizeof(SQL_TIMESTAMP_STRUCT);
        default:
            return 0;
    }
}

// Call it after the last change to the string, since a later append or move can leave the pointers
// dangling. Values of other types are untouched, and an empty string gives length 0 with a pointer
// that is not null.
void PointAtBytes(DBCVALUE& value, std::string& bytes) {
    if (value.type == DBC_VALUE_CHAR) {
        value.maxlength = static_cast<DBCLEN>(bytes.size());
        value.buffer = bytes.data();
        value.data.string.length = static_cast<DBCLEN>(bytes.size());
        value.data.string.data = bytes.data();
    } else if (value.type == DBC_VALUE_BINARY) {
        value.maxlength = static_cast<DBCLEN>(bytes.size());
        value.buffer = bytes.data();
        value.data.binary.length = static_cast<DBCLEN>(bytes.size());
        value.data.binary.data = reinterpret_cast<KSBYTE_T*>(bytes.data());
    }
}

}  // namespace ks::driver
