// Judging a failed query again over the rows as the engine stores them.
//
// A numeric field holds no NULL: a NULL a script writes into a numeric
// column reads back as 0, and the published answers, computed over the
// NULLs, may then differ. SQLite, given the engine's own rows, computes the
// answer that belongs to them; when it is the engine's answer, the record
// differs only by the stored NULLs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sqlshell/logicscript.h"
#include "tools/sqlshell/outcome.h"

namespace ks::slt {

// Whether one of the script's INSERT statements writes NULL into a column
// its CREATE TABLE declares numeric.
bool WritesNumericNulls(const sqlshell::Script& script);

// Whether SQLite over the engine's rows can be asked at all in this build.
bool StoredRowsJudgeAvailable();

// SQLite's answer to `query` (as published) over the tables and views the
// published statements `definitions` create, each table filled with the
// rows `engine` reads from it; nothing when SQLite is not at hand or a
// table cannot be copied.
std::optional<sqlshell::Outcome> AnswerOverStoredRows(sqlshell::Engine& engine,
                                                      const std::vector<std::string>& definitions,
                                                      std::string_view query);

}  // namespace ks::slt
