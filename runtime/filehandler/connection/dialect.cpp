#include "runtime/filehandler/connection/dialect.h"

namespace ks::fh {

namespace {

constexpr std::string_view kOracleSession[] = {"ALTER SESSION SET NLS_COMP=BINARY",
                                               "ALTER SESSION SET NLS_SORT=BINARY"};
constexpr std::string_view kMySqlSession[] = {"SET sql_mode = 'ANSI_QUOTES'"};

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
