// Connections of the process environment (FHCONNECT): found again by their
// connection attributes when they may be shared, made from a file
// specification otherwise, with the DBMS kind, the data source's type list
// and identifier quote character, an optional shared lock connection, and
// closed with the environment (shared ones) or with their one table
// (tableopen.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/dbc/messages/types.h"
#include "lib/odbc/dbmskind.h"
#include "lib/odbc/odbcapi.h"
#include "runtime/filehandler/connection/namefolding.h"
#include "runtime/filehandler/connection/readsnapshot.h"

namespace ks::fh {

struct FHENV;
struct FHFILE;

// One row of the data source's type catalog (SQLGetTypeInfo).
struct FHTYPEINFO {
    std::string type_name;
    std::int16_t sql_type = 0;
    std::optional<std::string> create_params;  // none when null or empty
    std::int16_t auto_unique = 0;
};

// Connection attributes: key and value pairs, sorted, so that lists that
// differ only in order compare equal.
using ConnectionAttributes = std::vector<std::pair<std::string, std::string>>;
ConnectionAttributes ParseConnectionAttributes(std::string_view connection_string);

struct FHCONNECT {
    FHENV* env = nullptr;
    std::string connection_string;  // as made from the file specification
    std::string completed;          // the driver's completed connection string
    odbc::DbmsKind kind = odbc::DbmsKind::kOther;
    std::string dbms_name;
    ConnectionAttributes attributes;
    std::vector<FHFILE*> tables;
    std::vector<FHTYPEINFO> types;
    SQLHDBC data = SQL_NULL_HDBC;
    SQLHDBC lock = SQL_NULL_HDBC;
    // MySQL and MariaDB: the connection's database, the catalog of the
    // tables its files name without one.
    std::string database;
    char quote = '"';  // NUL: the data source quotes no identifiers
    // How the catalog keeps the names of tables and of columns written
    // without quotes.
    NameFolding table_folding = NameFolding::kExact;
    NameFolding column_folding = NameFolding::kExact;
    int share = 1;          // 1: serves further tables and one shared lock connection
    ReadSnapshot snapshot;  // of the data connection
};

// The connection for a file specification: a shareable one with equal
// connection attributes, else a new one; null on failure (the driver's
// diagnostics in the error log).
FHCONNECT* GetConnection(DBCHANDLE queue, FHENV& env, std::string_view specification);

// A second connection to the same data source, with the settings' access
// mode and autocommit: through the completed connection string, or, where a
// driver completes it into one that does not connect again (SQLite's drops
// its DRIVER), through the string the data connection was made with.
// SQL_NULL_HDBC on failure.
SQLHDBC MakeLockConnection(FHCONNECT& connection);

// Runs `text` once on a statement of its own on `hdbc`; failures go to the
// error log. True when it ran.
bool ExecuteSessionStatement(FHCONNECT& connection, SQLHDBC hdbc, std::string_view text);

// The connection's type-list entry for a type name (compared without regard
// to letter case), else the first entry of the SQL type, else, for text and
// bytes, the first of the type's fixed, varying or long form; null when none.
const FHTYPEINFO* FindTypeInfo(const FHCONNECT& connection, std::string_view type_name,
                               std::int16_t sql_type);

// While it lives, the data connection (declared read-only, since it only
// reads) accepts changes: table definitions and scripts run in this scope.
// The read transaction the data connection keeps ends first.
class WritableScope {
  public:
    explicit WritableScope(FHCONNECT& connection);
    ~WritableScope();
    WritableScope(const WritableScope&) = delete;
    WritableScope& operator=(const WritableScope&) = delete;

  private:
    SQLHDBC hdbc_;
};

}  // namespace ks::fh
