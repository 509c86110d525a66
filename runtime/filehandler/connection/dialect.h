// What a DBMS kind (lib/odbc/dbmskind.h) changes on its connections: the
// clauses of reads and locks, and the session statements run once on every
// new connection.
#pragma once

#include <span>
#include <string_view>

#include "lib/odbc/dbmskind.h"

namespace ks::fh {

using odbc::DbmsKind;

// True when the kind ends a query with " LIMIT n" (PostgreSQL, MySQL,
// SQLite).
bool HasLimitClause(DbmsKind kind);
// True when the kind's locking reads can skip rows another holds
// (FOR UPDATE SKIP LOCKED: PostgreSQL 9.5, MariaDB 10.6, MySQL 8).
bool SkipsLockedRows(DbmsKind kind);

// The statements a new connection of the kind runs first, in order.
std::span<const std::string_view> SessionStatements(DbmsKind kind);

}  // namespace ks::fh
