#include "runtime/filehandler/connection/dialect.h"

#include <string>

#include "runtime/filehandler/settings/settings.h"

namespace ks::fh {

namespace {

constexpr size_t kNameCapacity = 256;

constexpr std::string_view kOracleSession[] = {"ALTER SESSION SET NLS_COMP=BINARY",
                                               "ALTER SESSION SET NLS_SORT=BINARY"};
constexpr std::string_view kMySqlSession[] = {"SET sql_mode = 'ANSI_QUOTES'"};

}  // namespace

int DbmsKind(std::string_view dbms_name) {
    std::string upper = UpperCase(dbms_name.substr(0, kNameCapacity));
    auto has = [&](std::string_view word) { return upper.find(word) != std::string::npos; };
    if (has("MICROSOFT")) {
        return has("SQL") && has("SERVER") ? kDbmsSqlServer : kDbmsOther;
    }
    if (has("INFORMIX")) {
        return kDbmsInformix;
    }
    if (has("ORACLE")) {
        return kDbmsOracle;
    }
    if (has("MYSQL") || has("MARIADB")) {
        return kDbmsMySql;
    }
    if (has("POSTGRES")) {
        return kDbmsPostgreSql;
    }
    return has("SQLITE") ? kDbmsSqlite : kDbmsOther;
}

bool HasLimitClause(int kind) {
    return kind == kDbmsPostgreSql || kind == kDbmsMySql || kind == kDbmsSqlite;
}

bool SkipsLockedRows(int kind) {
    return kind == kDbmsPostgreSql || kind == kDbmsMySql;
}

std::span<const std::string_view> SessionStatements(int kind) {
    switch (kind) {
        case kDbmsOracle:
            return kOracleSession;
        case kDbmsMySql:
            return kMySqlSession;
        default:
            return {};
    }
}

}  // namespace ks::fh
