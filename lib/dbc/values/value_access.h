// Reading the parts of values inside the value module.
#pragma once

#include <string_view>

#include "lib/dbc/datatypes/value_decimal.h"
#include "lib/dbc/datatypes/value_types.h"

namespace ks::dbc {

// The characters of a character value (its length by the DBCLEN rules).
std::string_view CharsOf(const DBCVALUE& value);
// The bytes of a binary value, seen as characters.
std::string_view BytesOf(const DBCVALUE& value);

inline bool IsNumber(const DBCVALUE& value) {
    return value.type == DBC_VALUE_INTEGER || value.type == DBC_VALUE_DOUBLE ||
           value.type == DBC_VALUE_DECIMAL;
}

inline double NumberOf(const DBCVALUE& value) {
    switch (value.type) {
        case DBC_VALUE_DOUBLE:
            return value.data.f;
        case DBC_VALUE_DECIMAL:
            return ExactToDouble(ExactOf(value));
        default:
            return value.data.i;
    }
}

// -1, 0 or 1 by the order of `a` and `b`.
template <typename T>
int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace ks::dbc
