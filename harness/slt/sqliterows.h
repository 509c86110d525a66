// A statement run on SQLite with every row kept as the shell's cells, as
// the engine's side keeps its rows.
#pragma once

#include <string_view>

#include "tools/sqlshell/outcome.h"

struct sqlite3;

namespace ks::slt {

// Runs `sql` on `db` to its last row; an error is an outcome with its
// message, a change the rows it touched.
sqlshell::Outcome RunOnSqlite(sqlite3* db, std::string_view sql);
// The same, each row handed to `sink` as it is stepped to and none kept.
sqlshell::Outcome RunOnSqlite(sqlite3* db, std::string_view sql, const sqlshell::RowSink& sink);

}  // namespace ks::slt
