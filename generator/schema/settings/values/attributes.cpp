// The repository's attributes read and stored for the settings dialogs.
#include "generator/schema/settings/values/attributes.h"

#include <array>

#include "generator/schema/lookup.h"
#include "lib/dbc/messages/ownqueue.h"

namespace ks::schema::settings {

// Reads and writes single attributes, each call collecting its messages in a queue of its own,
// apart from those already in the caller's.
std::optional<std::string> ReadAttribute(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                         const char* name) {
    // Room for the longest value, its terminator and one more: 254 + 2 = 256.
    std::array<KSCHAR_T, kAttributeValueLength + 2> value{};
    std::int32_t present = 0;
    const bool read = Found(queue, [&](DBCHANDLE own) {
        present = TLMDBGetAttributeValue(own, repository, name, value.data(),
                                         static_cast<DBCLEN>(value.size()));
        return DBCGetMsgCodeS(own);
    });
    // The call must have succeeded and the attribute be present; an empty value still counts as a
    // value.
    if (!read || present != 1) {
        return std::nullopt;
    }
    return std::string(value.data());
}

bool StoreAttribute(DBCHANDLE queue, PDBSCONNECTION_S repository, const char* name,
                    std::string_view value) {
    ks::dbc::OwnQueue own;
    const DBCRETURN code = TLMDBSetAttributeValue(own, repository, name, value.data(),
                                                  static_cast<DBCLEN>(value.size()));
    // Moved whatever the result, so the caller also sees messages of a successful store.
    DBCMoveMessagesS(queue, own);
    return code == DBC_SUCCESS;
}

}  // namespace ks::schema::settings
