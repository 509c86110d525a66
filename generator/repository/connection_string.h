// Where the repository lies: the connection string built from the current
// user's registry, or the process-wide override that replaces it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/dbc/messages/types.h"

namespace ks::repository {

// The key the connection page writes, below the current user's hive.
inline constexpr std::string_view kDatabaseKey = "SOFTWARE\\KESTRUM\\Tallowmere\\Database";

// The five values of an internal repository, as read from "Internal".
struct InternalLocation {
    std::string driver;
    std::string dbq;
    std::string file_type;
    std::string data_format;
    std::string layout;
};

// Driver, DBQ, FileType, DataFormat and Layout, then Variables naming the
// DBQ as SYSPATH. Values holding ";", "=" or braces are wrapped in braces,
// so that no value adds a keyword; nullopt for a value whose braces do not
// pair up, which no quoting keeps apart.
std::optional<std::string> InternalConnectString(const InternalLocation& location);

// Sets the override (empty: the registry decides again); a text longer
// than 4095 characters is cut, with "01004" in the queue.
void SetOverride(DBCHANDLE hMsgQueue, std::string_view text);
// The override; empty when none is set or it is blank.
std::string Override();

// The connection string of the repository, or nullopt when there is none:
// the key, its subkey or a known "Type" is missing. Registry values too long
// for their field, or not fit to be written into a connection string, are
// refused with a message in the queue.
std::optional<std::string> RepositoryConnectString(DBCHANDLE hMsgQueue, bool& odbc_kind);

}  // namespace ks::repository
