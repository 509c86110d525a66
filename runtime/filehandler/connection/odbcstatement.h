// A statement handle of a connection, freed with its owner, and the column
// readers the catalog functions need.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/filehandler/connection/odbc.h"

namespace ks::fh {

struct FHENV;

class Statement {
  public:
    explicit Statement(SQLHDBC hdbc);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return handle_ != SQL_NULL_HSTMT; }
    SQLHSTMT handle() const { return handle_; }
    // Executes `text` directly; on failure the diagnostics go to the log.
    bool Execute(const FHENV& env, std::string_view text);
    // The next row; false at the end or on failure.
    bool Fetch();
    // Column `column` of the current row as text; none when null.
    std::optional<std::string> Text(SQLUSMALLINT column);
    std::optional<std::int32_t> Number(SQLUSMALLINT column);

  private:
    SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

// SQL_NTS-free text arguments of the ODBC functions.
inline SQLCHAR* OdbcText(std::string& text) {
    return reinterpret_cast<SQLCHAR*>(text.data());
}

}  // namespace ks::fh
