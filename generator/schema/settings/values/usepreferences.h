// Which values of earlier preferences an import of COBOL sources takes
// over: one flag per kind of value.
#pragma once

#include <array>

#include "generator/repository/tlmdb.h"

namespace ks::schema::settings {

// The flags' attributes, in the order the dialog lists them.
inline constexpr std::array<const char*, 4> kUsePreferenceAttributes = {
    "UseTableName", "UseColumnName", "UseSqlType", "UseGenerate"};

using UsePreferences = std::array<bool, kUsePreferenceAttributes.size()>;

// A flag is set when its attribute is absent, unreadable or exactly "YES".
UsePreferences LoadUsePreferences(DBCHANDLE queue, PDBSCONNECTION_S repository);

// Stores each flag as "YES" or "NO", also after one failed: whether all
// were stored.
bool SaveUsePreferences(DBCHANDLE queue, PDBSCONNECTION_S repository, const UsePreferences& flags);

}  // namespace ks::schema::settings
