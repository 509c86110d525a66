// SQL Server synonyms: a table name the catalog does not know may name a
// synonym, whose base object is then the table opened.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/filehandler/settings/filespec.h"

namespace ks::fh {

struct FHCONNECT;

// Catalog, schema and table of an object name: one to three identifiers,
// regular or delimited ("..." or [...]), separated by "."; nothing for any
// other text.
std::optional<TableName> SplitObjectName(std::string_view text);

// The base object of the synonym `name` (its schema, when given, must be
// the synonym's); nothing when there is none or the query fails (the
// driver's diagnostics go to the error log).
std::optional<TableName> ResolveSynonym(FHCONNECT& connection, const TableName& name);

}  // namespace ks::fh
