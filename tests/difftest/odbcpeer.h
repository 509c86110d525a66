// A database reached through ODBC as a peer of the engine: statements run
// in a schema of its own, dropped at the end, rows read as the shell's
// cells.
#pragma once

#include <sql.h>

#include <string>
#include <string_view>

#include "tools/sqlshell/outcome.h"

namespace ks::difftest {

class OdbcPeer {
  public:
    // Connects by `connection` and makes the schema `schema` current;
    // `ok()` false with `why()` when that fails.
    OdbcPeer(const std::string& connection, const std::string& schema);
    ~OdbcPeer();
    OdbcPeer(const OdbcPeer&) = delete;
    OdbcPeer& operator=(const OdbcPeer&) = delete;

    bool ok() const { return connected_ && why_.empty(); }
    const std::string& why() const { return why_; }

    // The rows of a query, or an error with the driver's message.
    sqlshell::Outcome Run(std::string_view sql);

  private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
    std::string schema_;
    std::string why_;
};

}  // namespace ks::difftest
