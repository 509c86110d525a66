// DBMS kinds, recognised from the name the driver reports (SQL_DBMS_NAME),
// and what a kind changes on its connections: the session statements run
// once on every new connection.
#pragma once

#include <span>
#include <string_view>

namespace ks::fh {

inline constexpr int kDbmsOther = 0;
inline constexpr int kDbmsSqlServer = 1;
inline constexpr int kDbmsInformix = 2;
inline constexpr int kDbmsOracle = 3;
// MySQL and MariaDB: one dialect (ANSI quotes by session statement).
inline constexpr int kDbmsMySql = 4;
// Kinds beyond the classic four, for the dialects of reads and locks.
inline constexpr int kDbmsPostgreSql = 5;
inline constexpr int kDbmsSqlite = 6;

// The kind of a DBMS name (compared upper-cased, up to 256 characters).
int DbmsKind(std::string_view dbms_name);

// True when the kind ends a query with " LIMIT n" (PostgreSQL, MySQL,
// SQLite).
bool HasLimitClause(int kind);
// True when the kind's locking reads can skip rows another holds
// (FOR UPDATE SKIP LOCKED: PostgreSQL 9.5, MariaDB 10.6, MySQL 8).
bool SkipsLockedRows(int kind);

// The statements a new connection of the kind runs first, in order.
std::span<const std::string_view> SessionStatements(int kind);

}  // namespace ks::fh
