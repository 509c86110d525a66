#include "runtime/filehandler/connection/dialect.h"

namespace ks::fh {

namespace {

constexpr std::string_view kOracleSession[] = {"ALTER SESSION SET NLS_COMP=BINARY",
                                               "ALTER SESSION SET NLS_SORT=BINARY"};
// Strict: a value the column cannot hold is an error, not a warning beside
// a changed value (a character the column's set lacks as "?", a number cut
// to the column's largest).
constexpr std::string_view kMySqlSession[] = {"SET sql_mode = 'ANSI_QUOTES,STRICT_ALL_TABLES'"};
// A page cache of 16 MB (SQLite's own is 2 MB): a READ by key or a pass in
// key order over a larger table otherwise reads most pages from the file
// again, one system call each. The cache fills only as pages are read.
constexpr std::string_view kSqliteSession[] = {"PRAGMA cache_size = -16384"};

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
        case DbmsKind::kSqlite:
            return kSqliteSession;
        default:
            return {};
    }
}

}  // namespace ks::fh
