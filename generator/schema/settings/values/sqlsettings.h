// The SQL settings of the import and the table-definition builder: default
// schema, table-name prefix, name suffixes and how new file descriptions
// use the schema and the prefix.
#pragma once

#include <string>

#include "generator/repository/tlmdb.h"

namespace ks::schema::settings {

struct SqlSettings {
    std::string default_schema;       // DefaultSchemaName
    std::string table_prefix;         // TableNamePrefix
    std::string name_suffixes;        // RemoveNameSuffixes
    bool use_default_schema = false;  // SchemaUsage "DEFAULT", else "NONE"
    bool prefix_table_names = false;  // TableNamePrefixUsage "YES", else "NO"
};

// What the repository holds; an attribute absent or unreadable leaves its
// default (empty, "NONE", "NO"), the reason in `queue`.
SqlSettings LoadSqlSettings(DBCHANDLE queue, PDBSCONNECTION_S repository);

// Stores every value, also after one failed: whether all were stored.
bool SaveSqlSettings(DBCHANDLE queue, PDBSCONNECTION_S repository, const SqlSettings& settings);

}  // namespace ks::schema::settings
