// Names from outside (file specifications, record-definition files, the
// catalog) placed in SQL text and in file paths. A quoted identifier doubles
// the quote character it holds; without a quote character only plain names
// (letters, digits, "_", "$", "#") are accepted, so no name changes the
// statement around it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ks::fh {

// `name` as a delimited identifier in `quote` (NUL: no quoting); nothing when
// it holds a NUL byte, is empty, or cannot be written safely unquoted.
std::optional<std::string> QuoteIdentifier(std::string_view name, char quote);

// The table as statements name it: the quoted schema, ".", the quoted table;
// the table alone when the schema is empty. Nothing when a name is refused.
std::optional<std::string> QualifiedTableName(std::string_view schema, std::string_view table,
                                              char quote);

// True for a file name without directory separators, drive letter, ".." or
// NUL byte: a name that stays inside the directory it is joined to.
bool IsPlainFileName(std::string_view name);

}  // namespace ks::fh
