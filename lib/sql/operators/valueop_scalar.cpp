// Unary minus, NULLIF and CONVERT between character and binary.
#include <cstdint>

#include "lib/dbc/dbcstring.h"
#include "lib/dbc/value.h"
#include "lib/sql/operators/valueop.h"

namespace ks::sql {

// Holds the shared null and undefined values and three value operations that do not allocate.
// NegSign and ConvertValue write into a result the caller supplies and do nothing when either
// pointer is null, while NullIf hands back a pointer. Character and binary data are never copied
// byte by byte here.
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
        case DBC_VALUE_NULL:
            result->type = DBC_VALUE_NULL;
            break;
        // Other types leave the result as the caller had it.
        default:
            break;
    }
}

// Returns either `first` itself or the shared constant, so the caller owns nothing new. With a
// null pointer on either side nothing is compared and `first` comes back.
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
    // Copies the pointer, not the bytes: the result is valid only while the source's bytes are.
    result->data = value->data;
    if (value->type == DBC_VALUE_CHAR && IsBinaryType(sql_type)) {
        result->type = DBC_VALUE_BINARY;
        result->data.binary.length = DBCLengthS(value->data.string.data, value->data.string.length);
    } else if (value->type == DBC_VALUE_BINARY && IsCharacterType(sql_type)) {
        // Only the type changes, which relies on the string and binary members laying out length
        // and pointer alike.
        result->type = DBC_VALUE_CHAR;
    }
}

}  // namespace ks::sql
