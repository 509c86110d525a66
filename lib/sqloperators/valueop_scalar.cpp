// Unary minus, NULLIF, CONVERT between character and binary, and the key
// values of text fields read as binary.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/values/value.h"
#include "lib/sqloperators/valueop.h"

namespace ks::sql {

const DBCVALUE NullValue{DBC_VALUE_NULL, 0, nullptr, {}};
const DBCVALUE UndefinedValue{DBC_VALUE_NO_DATA, 0, nullptr, {}};

void NegSign(const DBCVALUE* operand, DBCVALUE* result) {
    if (operand == nullptr || result == nullptr) {
        return;
    }
    switch (operand->type) {
        case DBC_VALUE_INTEGER:
            // Negated in unsigned arithmetic: the lowest integer wraps to itself.
            result->data.i =
                static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(operand->data.i));
            result->type = DBC_VALUE_INTEGER;
            break;
        case DBC_VALUE_DOUBLE:
            result->data.f = -operand->data.f;
            result->type = DBC_VALUE_DOUBLE;
            break;
        case DBC_VALUE_DECIMAL:
            // Field values never reach the lowest 64-bit number, which
            // would wrap to itself.
            result->data.decimal.unscaled = static_cast<std::int64_t>(
                0u - static_cast<std::uint64_t>(operand->data.decimal.unscaled));
            result->data.decimal.scale = operand->data.decimal.scale;
            result->type = DBC_VALUE_DECIMAL;
            break;
        case DBC_VALUE_NULL:
            result->type = DBC_VALUE_NULL;
            break;
        default:
            break;
    }
}

const DBCVALUE* NullIf(DBCHANDLE hMsgQueue, const DBCVALUE* first, const DBCVALUE* second) {
    if (first != nullptr && second != nullptr && DBCCompareS(hMsgQueue, first, second) == 0) {
        return &NullValue;
    }
    return first;
}

namespace {

bool IsBinaryType(int sql_type) {
    return sql_type == DBC_SQL_BINARY || sql_type == DBC_SQL_VARBINARY ||
           sql_type == DBC_SQL_LONGVARBINARY;
}

bool IsCharacterType(int sql_type) {
    return sql_type == DBC_SQL_CHAR || sql_type == DBC_SQL_VARCHAR ||
           sql_type == DBC_SQL_LONGVARCHAR;
}

}  // namespace

void ConvertValue(int sql_type, const DBCVALUE* value, DBCVALUE* result) {
    if (value == nullptr || result == nullptr) {
        return;
    }
    result->type = value->type;
    result->data = value->data;
    if (value->type == DBC_VALUE_CHAR && IsBinaryType(sql_type)) {
        result->type = DBC_VALUE_BINARY;
        result->data.binary.length = DBCLengthS(value->data.string.data, value->data.string.length);
    } else if (value->type == DBC_VALUE_BINARY && IsCharacterType(sql_type)) {
        result->type = DBC_VALUE_CHAR;
    }
}

bool TextKeyValue(DBCHANDLE hMsgQueue, KSHEAP heap, const DBCVALUE* value, DBCLEN length,
                  KeyBound bound, DBCVALUE* result) {
    if (value == nullptr || result == nullptr) {
        return true;
    }
    if (value->type != DBC_VALUE_BINARY || length <= 0) {
        result->type = value->type;
        result->data = value->data;
        return true;
    }
    // Trailing blanks and NULs: padding of a text, and of the field; a byte
    // string ending in blanks keys as the shorter one, which its comparison
    // with the field's text finds below it (the re-check decides).
    const KSBYTE_T* bytes = value->data.binary.data;
    DBCLEN count = DBCByteLengthS(bytes, value->data.binary.length);
    while (count > 0 && (bytes[count - 1] == ' ' || bytes[count - 1] == '\0')) {
        --count;
    }
    DBCLEN kept = count;
    DBCLEN size = count;
    if (bound == KeyBound::kEqual) {
        size = std::max(count, length);
    } else if (bound == KeyBound::kUpper) {
        // The greatest field: the value's longest beginning before a byte
        // below the blank that padding would pass, then blanks, one more
        // byte behind.
        kept = 0;
        while (kept < std::min(count, length) && bytes[kept] >= ' ') {
            ++kept;
        }
        size = length + 1;
    }
    if (!AllocValueBuffer(hMsgQueue, heap, result, static_cast<std::size_t>(size))) {
        // The allocation reports a lack of memory; a field too long for a value
        // is reported here.
        if (DBCGetMsgCodeS(hMsgQueue) >= 0) {
            DBCRegisterMsgS(hMsgQueue, "22001", 1, DBC_ERROR, "String data, right truncation ");
        }
        return false;
    }
    auto* image = static_cast<KSBYTE_T*>(result->buffer);
    if (kept > 0) {
        std::memmove(image, bytes, static_cast<std::size_t>(kept));
    }
    std::memset(image + kept, ' ', static_cast<std::size_t>(size - kept));
    if (bound == KeyBound::kUpper) {
        image[length] = 0xFF;
    }
    result->type = DBC_VALUE_BINARY;
    result->data.binary.data = image;
    result->data.binary.length = size;
    return true;
}

}  // namespace ks::sql
