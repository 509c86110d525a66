// The repository choice the connection page keeps for the current user:
// its kind, and the directory or connection string last entered for each
// kind, under "SOFTWARE\KESTRUM\Tallowmere\Database".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ks::library {

// The kinds, as the item data of the page's combo box (0: none selected).
enum class RepositoryKind { kNone = 0, kInternal = 1, kOdbc = 2 };

inline constexpr std::string_view kInternalKeyName = "Internal";
inline constexpr std::string_view kOdbcKeyName = "ODBC";

// The key of a kind below the current user's database key.
std::string KindKey(RepositoryKind kind);

// The kind recorded as "Type" (the key is created when missing): nullopt
// when no "Type" is recorded; kNone for a text that names no kind (exact
// case, "Internal" or "ODBC").
std::optional<RepositoryKind> RecordedKind();

// The entry recorded for `kind` ("DBQ" or "ConnectString", its key created
// when missing); empty when there is none or it does not fit 1023
// characters. A connection string is given without its passwords.
std::string RecordedEntry(RepositoryKind kind);

// Records `text` as the REG_SZ value `name` of the current user's `key`
// (created when missing), its length that of the text with no terminating
// zero counted; a key that cannot be written is passed over.
void RecordText(const std::string& key, std::string_view name, std::string_view text);

// Records `kind` as "Type".
void RecordKind(RepositoryKind kind);

}  // namespace ks::library
