// DBMS kinds, recognised from the name a driver reports (SQL_DBMS_NAME).
#pragma once

#include <string_view>

namespace ks::odbc {

enum class DbmsKind {
    kOther = 0,
    kSqlServer = 1,
    kInformix = 2,
    kOracle = 3,
    // MySQL and MariaDB: one dialect.
    kMySql = 4,
    kPostgreSql = 5,
    kSqlite = 6,
};

// The kind of a DBMS name, compared upper-cased (cp1252) up to 256
// characters. "MICROSOFT" decides first: SQL Server with "SQL" and "SERVER",
// else another.
DbmsKind KindOfDbms(std::string_view dbms_name);

}  // namespace ks::odbc
