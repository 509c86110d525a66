// The repository's attributes as the settings dialogs read and store them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "generator/repository/tlmdb.h"

namespace ks::schema::settings {

// Longest value the repository keeps for an attribute; the dialogs' fields
// take no more, so that nothing typed is cut on the way.
inline constexpr int kAttributeValueLength = 254;

// The attribute's value; nothing when it is absent or cannot be read (the
// reason then in `queue`).
std::optional<std::string> ReadAttribute(DBCHANDLE queue, PDBSCONNECTION_S repository,
                                         const char* name);

// Stores `value` under `name`: whether the repository took it whole.
bool StoreAttribute(DBCHANDLE queue, PDBSCONNECTION_S repository, const char* name,
                    std::string_view value);

}  // namespace ks::schema::settings
