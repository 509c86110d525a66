// The names of a script's indexes, so that the script runs on the database
// it was read from: an index that database made itself for a key
// constraint, which the script's CREATE TABLE makes again, and names a
// database keeps for its own indexes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ks::cobolgen {

// Whether `name`, of a unique index over `columns` of `table`, is a name a
// database gives the index it makes for a key constraint: SQLite's
// "sqlite_autoindex_...", MariaDB's "PRIMARY" and the first column's name,
// PostgreSQL's "<table>_pkey" and "<table>_<columns>_key".
bool IsConstraintIndexName(std::string_view name, std::string_view table,
                           const std::vector<std::string>& columns);

// Whether a database refuses `name` for an index created by a statement:
// SQLite's names beginning "sqlite_", MariaDB's "PRIMARY" (any case).
bool IsReservedIndexName(std::string_view name);

}  // namespace ks::cobolgen
