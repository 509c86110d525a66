#include "runtime/filehandler/connection/dialect.h"

namespace ks::fh {

namespace {

constexpr std::string_view kOracleSession[] = {"ALTER SESSION SET NLS_COMP=BINARY",
                                               "ALTER SESSION SET NLS_SORT=BINARY"};
// Strict: a value the column cannot hold is an error, not a warning beside
// a changed value (a character the column's set lacks as "?", a number cut
// to the column's largest).
constexpr std::string_view kMySqlSession[] = {"SET sql_mode = 'ANSI_QUOTES,STRICT_ALL_TABLES'"};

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

}  // namespace ks::fh
