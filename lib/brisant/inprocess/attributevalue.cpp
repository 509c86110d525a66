// One value of an attribute string.
#include "lib/brisant/inprocess/attributevalue.h"

#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/dbcstring.h"

namespace ks::brisant::inprocess {

// Walks the parsed pairs in order and stops at the first keyword the library's comparison takes as
// equal to `key`, copying its value out before the parsed string is closed. A missing key, an
// empty value and a string that could not be opened give the same empty result.
std::string AttributeValue(DBCHANDLE queue, std::string_view attributes, const char* key) {
    std::string value;
    DBCHANDLE pairs =
        DBCOpenAttributeStringS(queue, attributes.data(), static_cast<DBCLEN>(attributes.size()));
    for (PDBCATTR_S pair = pairs != nullptr ? DBCNextAttributeS(queue, pairs) : nullptr;
         pair != nullptr; pair = DBCNextAttributeS(queue, pairs)) {
        if (DBCStrCmpS(pair->keyword, pair->ckeyword, key, DBC_NTS) == 0) {
            value.assign(pair->value, static_cast<std::size_t>(pair->cvalue));
            break;
        }
    }
    DBCCloseAttributeStringS(queue, pairs);
    return value;
}

}  // namespace ks::brisant::inprocess
