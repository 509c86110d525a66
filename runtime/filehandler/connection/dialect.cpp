// What a DBMS kind changes on its connections: read and lock clauses, session statements.
#include "runtime/filehandler/connection/dialect.h"

namespace ks::fh {

namespace {

constexpr std::string_view kOracleSession[] = {"ALTER SESSION SET NLS_COMP=BINARY",
                                               "ALTER SESSION SET NLS_SORT=BINARY"};
// Strict: a value the column cannot hold is an error, not a warning beside
// a changed value (a character the column's set lacks as "?", a number cut
// to the column's largest).
constexpr std::string_view kMySqlSession[] = {"SET sql_mode = 'ANSI_QUOTES,STRICT_ALL_TABLES'"};
// A page cache of 16 MB (SQLite's own is 2 MB) for the connection that
// reads: a READ by key or a pass in key order over a larger table
// otherwise reads most pages from the file again, one system call each.
// The cache fills only as pages are read. The connection that writes keeps
// SQLite's own, so that a program writing a file does not grow with it.
constexpr std::string_view kSqliteReadSession[] = {"PRAGMA cache_size = -16384"};

}  // namespace

bool HasLimitClause(DbmsKind kind) {
    return kind == DbmsKind::kPostgreSql || kind == DbmsKind::kMySql || kind == DbmsKind::kSqlite;
}

bool SkipsLockedRows(DbmsKind kind) {
    return kind == DbmsKind::kPostgreSql || kind == DbmsKind::kMySql;
}

std::span<const std::string_view> SessionStatements(DbmsKind kind) {
    switch (kind) {
        case DbmsKind::kOracle:
            return kOracleSession;
        case DbmsKind::kMySql:
            return kMySqlSession;
        default:
            return {};
    }
}

std::span<const std::string_view> ReadSessionStatements(DbmsKind kind) {
    if (kind == DbmsKind::kSqlite) {
        return kSqliteReadSession;
    }
    return {};
}

LockClauses LockClausesOf(DbmsKind kind) {
    switch (kind) {
        case DbmsKind::kSqlServer:
            return {" TOP(1) ", " WITH (UPDLOCK) ", "", false, false};
        case DbmsKind::kInformix:
        case DbmsKind::kOracle:
        case DbmsKind::kMySql:
        case DbmsKind::kPostgreSql:
            return {"", "", " FOR UPDATE", false, false};
        case DbmsKind::kSqlite:
            return {"", "", "", false, true};
        default:
            return {"", "", "", true, false};
    }
}

LockWait LockWaitOf(DbmsKind kind) {
    switch (kind) {
        case DbmsKind::kInformix:
            return LockWait::kInformixLockMode;
        case DbmsKind::kMySql:
            return LockWait::kMySqlSession;
        default:
            return LockWait::kQueryTimeout;
    }
}

std::string LockWaitStatement(DbmsKind kind, bool wait, long seconds) {
    if (LockWaitOf(kind) == LockWait::kInformixLockMode) {
        return wait ? "SET LOCK MODE TO WAIT" : "SET LOCK MODE TO NOT WAIT";
    }
    return wait ? "SET innodb_lock_wait_timeout = DEFAULT"
                : "SET innodb_lock_wait_timeout = " + std::to_string(seconds);
}

bool IsLockTimeoutDiagnostic(DbmsKind kind, std::string_view state, long native) {
    switch (kind) {
        case DbmsKind::kInformix:
            return state == "HY000" && native == -244;
        case DbmsKind::kMySql:
            return native == 1205 || native == 3572;
        case DbmsKind::kPostgreSql:
            if (state == "55P03" || state == "57014") {
                return true;
            }
            break;
        case DbmsKind::kSqlite:
            if (native == 5 || native == 6) {  // SQLITE_BUSY, SQLITE_LOCKED
                return true;
            }
            break;
        default:
            break;
    }
    return state.starts_with("HYT");
}

}  // namespace ks::fh
