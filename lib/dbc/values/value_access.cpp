// The characters of a character value and the bytes of a binary value.
#include "lib/dbc/values/value_access.h"

#include "lib/dbc/strings/dbcstring.h"

namespace ks::dbc {

std::string_view CharsOf(const DBCVALUE& value) {
    DBCLEN length = DBCLengthS(value.data.string.data, value.data.string.length);
    return {value.data.string.data, static_cast<std::size_t>(length)};
}

std::string_view BytesOf(const DBCVALUE& value) {
    DBCLEN length = DBCByteLengthS(value.data.binary.data, value.data.binary.length);
    return {reinterpret_cast<const char*>(value.data.binary.data),
            static_cast<std::size_t>(length)};
}

}  // namespace ks::dbc
