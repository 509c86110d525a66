// The read transaction the data connection keeps across reads on SQLite.
//
// Outside a transaction SQLite takes and releases the write-ahead log's read
// lock for every statement, two fcntl calls on the log index; a READ by key
// is one statement, and the lock took about half its time. So while nothing
// is committed, by this program or any other, the reads share one
// transaction: before every read statement the log index's header (see
// walindex.h), which every commit changes, is compared with the one the
// transaction began under, and a changed header ends the transaction, so
// that reads see every committed change as they did before. A transaction
// begins only when the header stayed the same since the read before (reads
// between changes then run as before, a transaction per statement, and pay
// nothing more), and only while no other query of the connection is still
// being read (its statement would keep the older snapshot). Every other use
// of the data connection (table definitions, scripts, closing) ends it first.
#pragma once

#include <optional>

#include "lib/odbc/odbcapi.h"
#include "runtime/filehandler/connection/walindex.h"

namespace ks::fh {

struct FHCONNECT;

class ReadSnapshot {
  public:
    ReadSnapshot() = default;
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

    // Before a read statement on the data connection; `others_open`: another
    // query of the connection is open.
    void Enter(FHCONNECT& connection, bool others_open);
    // Ends the transaction, if one is kept.
    void End(FHCONNECT& connection);
    // Ends it and frees the statements, before the connection closes.
    void Close(FHCONNECT& connection);
    bool held() const { return held_; }

  private:
    bool Run(FHCONNECT& connection, SQLHSTMT& statement, const char* text);

    static constexpr int kOpenAttempts = 4;

    WalIndexView index_;
    int attempts_ = 0;  // to open the index
    bool held_ = false;
    std::optional<WalIndexView::Header> last_;  // the header at the last read
    SQLHSTMT begin_ = SQL_NULL_HSTMT;
    SQLHSTMT commit_ = SQL_NULL_HSTMT;
};

}  // namespace ks::fh
