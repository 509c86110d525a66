// SQL scripts of the selected tables in the type names of a target
// database: DECLARE TABLE, CREATE TABLE (each optionally with key
// constraints) and CREATE INDEX statements; and the column definitions
// that embedded-SQL programs share.
#pragma once

#include <string>
#include <vector>

#include "generator/client/dbsclient.h"
#include "generator/cobol/settings.h"
#include "generator/cobol/worktables/records.h"

namespace ks::cobolgen {

// The text written where the target has no type for a column.
inline constexpr const char* kNoMatchingType = "<no matching type>";

// The TYPES row of the column's SQL type, or of the type its fallback chain
// reaches (adjusting the column's type, size and digits); without one the
// row names no matching type.
TypeRow ResolveTypeName(DBCHANDLE queue, PDBSCONNECTION_S work, SourceColumn& column);

// `name` between quote strings `q`, a quote inside doubled.
std::string QuotedName(std::string_view name, std::string_view q);

struct ColumnDefinitionContext {
    std::string q;            // quote string of names
    std::string indent;       // "  " in scripts
    std::size_t width = 30;   // of the quoted name and one blank
    bool first = true;
};

void WriteColumnDefinition(DBCHANDLE queue, PDBSCONNECTION_S work,
                           ColumnDefinitionContext& context, SourceColumn column,
                           std::string& out);

// The script of `objects` against the types in TYPES; `q` is the quote
// string of the target (a double quote without one).
std::string SqlScriptText(DBCHANDLE queue, PDBSCONNECTION_S source,
                          const GeneratorSettings& settings, const std::string& q,
                          const std::vector<ObjectRow>& objects);

// The target connection's quote string, a double quote without one.
std::string TargetQuote(DBCHANDLE queue, PDBSCONNECTION_S target);

}  // namespace ks::cobolgen
