// A parameter's bound datum into the engine's value of its SQL type, by family; its bytes attached.
#include "brisant/driver/convert/parameter/paramconvert.h"

#include "brisant/driver/convert/outcome.h"
#include "brisant/driver/convert/parameter/paramconvert_families.h"

namespace ks::driver::convert {

// Converts one bound parameter by sending it to the converter for its SQL type's family. Text and
// binary converters also receive the byte string that the value will point into, while the others
// fill the value alone. The value is reset before the call and again on failure, so a half-filled
// one does not reach the caller. AttachParameterBytes is the companion step for whenever that byte
// string changes afterwards.
DBCRETURN ConvertParameterValue(DBCHANDLE queue, SQLSMALLINT sql_type,
                                const ParameterSource& source, DBCVALUE& value,
                                std::string& bytes) {
    value = DBCVALUE{};
    DBCRETURN code;
    switch (sql_type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_LONGVARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_WLONGVARCHAR:
            code = ParamToText(queue, source, value, bytes);
            break;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            code = ParamToBinary(queue, source, value, bytes);
            break;
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
            code = ParamToInteger(queue, sql_type, source, value);
            break;
        case SQL_NUMERIC:
        case SQL_DECIMAL:
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
            code = ParamToDouble(queue, sql_type, source, value);
            break;
        case SQL_DATE:
        case SQL_TYPE_DATE:
        case SQL_TIME:
        case SQL_TYPE_TIME:
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            code = ParamToDatetime(queue, sql_type, source, value);
            break;
        default:
            if (sql_type >= SQL_INTERVAL_YEAR && sql_type <= SQL_INTERVAL_MINUTE_TO_SECOND) {
                code = ParamToInterval(queue, sql_type, source, value);
                break;
            }
            RegisterNotSupported(queue);
            code = DBC_ERROR;
    }
    // Only negative codes discard the value; a warning such as a cut fraction comes with a usable
    // one.
    if (code < 0) {
        value = DBCVALUE{};
    }
    return code;
}

// The value borrows the characters and does not own them. Even moving a short std::string can
// change their address, so call this after a move as well as after growth. The type must already
// be set, because it selects which member is written.
void AttachParameterBytes(DBCVALUE& value, std::string& bytes) {
    const auto size = static_cast<DBCLEN>(bytes.size());
    if (value.type == DBC_VALUE_CHAR) {
        value.maxlength = size;
        value.buffer = bytes.data();
        value.data.string.length = size;
        value.data.string.data = bytes.data();
    } else if (value.type == DBC_VALUE_BINARY) {
        value.maxlength = size;
        value.buffer = bytes.data();
        value.data.binary.length = size;
        value.data.binary.data = reinterpret_cast<KSBYTE_T*>(bytes.data());
    }
}

}  // namespace ks::driver::convert
