// The read transaction the data connection keeps across reads on SQLite while nothing commits.
#include "runtime/filehandler/connection/readsnapshot.h"

#include <string>
#include <string_view>

#include "runtime/filehandler/connection/connection.h"
#include "runtime/filehandler/connection/odbcstatement.h"
#include "runtime/filehandler/messages/errorlog.h"

namespace ks::fh {

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The database file the connection opened: its "Database" attribute, from
// the driver's completed connection string (which names it also for a data
// source name), else from the one it was made with.
std::string DatabaseFile(const FHCONNECT& connection) {
    for (const std::string& text : {connection.completed, connection.connection_string}) {
        for (const auto& [key, value] : ParseConnectionAttributes(text)) {
            if (SameLetters(key, "Database")) {
                return value;
            }
        }
    }
    return {};
}

}  // namespace

bool ReadSnapshot::Run(FHCONNECT& connection, SQLHSTMT& statement, const char* text) {
    if (statement == SQL_NULL_HSTMT) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection.data, &statement))) {
            statement = SQL_NULL_HSTMT;
            return false;
        }
        std::string sql = text;
        if (!SQL_SUCCEEDED(SQLPrepare(statement, reinterpret_cast<SQLCHAR*>(sql.data()),
                                      static_cast<SQLINTEGER>(sql.size())))) {
            PassOdbcDiagnostics(*connection.env, SQL_HANDLE_STMT, statement);
            SQLFreeHandle(SQL_HANDLE_STMT, statement);
            statement = SQL_NULL_HSTMT;
            return false;
        }
    }
    const bool ran = SQL_SUCCEEDED(SQLExecute(statement));
    if (!ran) {
        PassOdbcDiagnostics(*connection.env, SQL_HANDLE_STMT, statement);
    }
    SQLFreeStmt(statement, SQL_CLOSE);
    return ran;
}

void ReadSnapshot::Enter(FHCONNECT& connection, bool others_open) {
    if (connection.kind != odbc::DbmsKind::kSqlite) {
        return;
    }
    // The index appears with the first read of a database that was not in
    // write-ahead log mode before; one not there after a few reads never is.
    if (!index_.is_open() && attempts_ < kOpenAttempts) {
        ++attempts_;
        index_.Open(DatabaseFile(connection));
    }
    if (!index_.is_open()) {
        return;
    }
    const std::optional<WalIndexView::Header> header = index_.Read();
    if (held_) {
        if (header && header == last_) {
            return;
        }
        End(connection);
    }
    const bool quiet = header && header == last_;
    last_ = header;
    if (quiet && !others_open) {
        held_ = Run(connection, begin_, "BEGIN");
    }
}

void ReadSnapshot::End(FHCONNECT& connection) {
    if (!held_) {
        return;
    }
    held_ = false;
    // A read transaction changed nothing: should its end fail, rolling it
    // back loses nothing either.
    if (!Run(connection, commit_, "COMMIT")) {
        Statement rollback(connection.data);
        rollback.Execute(*connection.env, "ROLLBACK");
    }
}

void ReadSnapshot::Close(FHCONNECT& connection) {
    End(connection);
    for (SQLHSTMT* statement : {&begin_, &commit_}) {
        if (*statement != SQL_NULL_HSTMT) {
            SQLFreeHandle(SQL_HANDLE_STMT, *statement);
            *statement = SQL_NULL_HSTMT;
        }
    }
}

}  // namespace ks::fh
