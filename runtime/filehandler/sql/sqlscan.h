// A scan of an SQL text with the SQL lexer, without keywords, on a queue
// and heap of its own (the lexer's remarks on the text are not the caller's).
#pragma once

#include <string>
#include <string_view>

#include "lib/dbc/sqllexer/lexer.h"

namespace ks::fh {

class SqlScan {
  public:
    // `brackets`: "[" opens a delimited name, as SQL Server writes them.
    explicit SqlScan(std::string_view text, bool brackets = false);
    ~SqlScan();
    SqlScan(const SqlScan&) = delete;
    SqlScan& operator=(const SqlScan&) = delete;

    // The next token; false at the end of the text. A character the lexer
    // does not know ("@", "#", "$", "`") is passed over and the scan goes on
    // behind it.
    bool Next();
    const DBCTOKEN_S& token() const { return token_; }
    std::string_view text() const { return {token_.string, static_cast<size_t>(token_.cstring)}; }

  private:
    DBCHANDLE queue_;
    KSHEAP heap_;
    DBCHANDLE scan_ = nullptr;
    std::string buffer_;
    DBCLEN size_;
    DBCTOKEN_S token_;
};

}  // namespace ks::fh
