// Column values as SQL_C_BINARY: the bytes of character and binary values,
// the records of dates, times and timestamps.
#include "brisant/driver/convert/column/columnconvert_families.h"
#include "brisant/driver/convert/outcome.h"

namespace ks::driver::convert {

// Picks the address and size of a value's stored bytes by its type and passes both to
// DeliverBytes, which gets the buffer size and the SQLGetData state. Integers, doubles, decimals
// and intervals are refused.
DBCRETURN ColumnToBinary(DBCHANDLE queue, const DBCVALUE& value, const ColumnTarget& target,
                         Pieces* pieces) {
    const void* bytes = nullptr;
    std::size_t size = 0;
    switch (value.type) {
        case DBC_VALUE_CHAR:
            bytes = value.data.string.data;
            // Trailing blanks count, as the bytes go out as stored.
            size = CharValueLength(value);
            break;
        case DBC_VALUE_BINARY:
            bytes = value.data.binary.data;
            // A negative length or null data counts as an empty value.
            size = value.data.binary.length > 0 && bytes != nullptr
                       ? static_cast<std::size_t>(value.data.binary.length)
                       : 0;
            break;
        case DBC_VALUE_DATE:
            // The engine's own record is delivered, so the application sees the layout of
            // value.data.d, not a SQL_DATE_STRUCT.
            bytes = &value.data.d;
            size = sizeof value.data.d;
            break;
        case DBC_VALUE_TIME:
            bytes = &value.data.t;
            size = sizeof value.data.t;
            break;
        case DBC_VALUE_TIMESTAMP:
            bytes = &value.data.ts;
            size = sizeof value.data.ts;
            break;
        default:
            RegisterNotSupported(queue);
            return DBC_ERROR;
    }
    return DeliverBytes(queue, bytes, size, target.data, target.buffer_length, pieces,
                        target.length);
}

}  // namespace ks::driver::convert
