/*
 * Rewrites a client's catalog attributes so that the directory they name lies below the session's
 * root. Rooted walks the parsed pairs, tests a Qualifier with LeavesRoot before joining it to the
 * root, and copies the other pairs unchanged into a new string.
 */
#include "tests/peers/rooted.h"

#include <filesystem>

#include "lib/dbc/strings/attr.h"
#include "lib/dbc/strings/dbcstring.h"

namespace ks::peers {

bool LeavesRoot(const std::string& directory) {
    const std::filesystem::path path(directory);
    // Leading slashes are tested apart because is_absolute follows the platform: "/data" has no
    // drive on Windows, and a backslash is an ordinary character elsewhere.
    if (path.is_absolute() || directory.starts_with('/') || directory.starts_with('\\')) {
        return true;
    }
    for (const auto& part : path) {
        // Compared part by part, so "a/../b" is refused while "a..b" passes.
        if (part == "..") {
            return true;
        }
    }
    return false;
}

std::optional<std::string> Rooted(const Session& session, const std::string& attributes,
                                  DBCHANDLE queue) {
    std::string out;
    bool qualified = false;
    DBCHANDLE pairs = DBCOpenAttributeStringS(queue, attributes.c_str(), DBC_NTS);
    while (const DBCATTR_S* pair = DBCNextAttributeS(queue, pairs)) {
        std::string keyword(pair->keyword, static_cast<std::size_t>(pair->ckeyword));
        std::string value(pair->value != nullptr ? pair->value : "",
                          pair->value != nullptr ? static_cast<std::size_t>(pair->cvalue) : 0);
        if (DBCStrCmpS(keyword.c_str(), DBC_NTS, "Qualifier", DBC_NTS) == 0) {
            if (LeavesRoot(value)) {
                DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "Invalid catalog directory ",
                                value.c_str());
                // The parsed list is released on this exit as well as after the loop.
                DBCCloseAttributeStringS(queue, pairs);
                return std::nullopt;
            }
            value = (session.root() / value).string();
            qualified = true;
        }
        out += keyword + "={" + value + "};";
    }
    DBCCloseAttributeStringS(queue, pairs);
    if (!qualified) {
        out += "Qualifier={" + session.root().string() + "};";
    }
    return out;
}

}  // namespace ks::peers
