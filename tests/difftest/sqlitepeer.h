// SQLite in memory as the peer of the engine: statements run through its C
// library, rows read as the shell's cells.
#pragma once

#include <string>
#include <string_view>

#include "tools/sqlshell/outcome.h"

struct sqlite3;

namespace ks::difftest {

class SqlitePeer {
  public:
    SqlitePeer();
    ~SqlitePeer();
    SqlitePeer(const SqlitePeer&) = delete;
    SqlitePeer& operator=(const SqlitePeer&) = delete;

    // The rows of a query, or an error with SQLite's message.
    sqlshell::Outcome Run(std::string_view sql);

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace ks::difftest
