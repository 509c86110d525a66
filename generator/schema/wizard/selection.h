// What the Select page lists and does, without windows: the tables of the
// file descriptions not yet selected, the selected ones, and the selection
// replaced by every table. A schema that is empty or blank is no schema
// (shown as "<none>", stored empty).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "generator/repository/tlmdb.h"

namespace ks::defwiz {

struct ListedTable {
    std::string schema;  // empty: no schema
    std::string table;
    bool operator==(const ListedTable&) const = default;
};

// True when `schema` holds more than blanks.
bool HasSchema(std::string_view schema);

// The repository attribute `name`, or `absent` when it is not stored.
std::string Attribute(DBCHANDLE queue, PDBSCONNECTION_S repository, const char* name,
                      std::string_view absent = {});

// The distinct schema and table names of the file descriptions that are not
// selected, ordered by schema and table; each schema as the table is
// generated under (none for the usage "NONE", DefaultSchemaName for
// "DEFAULT").
std::vector<ListedTable> AvailableTables(DBCHANDLE queue, PDBSCONNECTION_S repository);

// The selected tables, ordered by schema and table.
std::vector<ListedTable> SelectedTables(DBCHANDLE queue, PDBSCONNECTION_S repository);

// Adds or removes one table of the selection; the queue's code.
DBCRETURN SelectTable(DBCHANDLE queue, PDBSCONNECTION_S repository, const ListedTable& table);
DBCRETURN DeselectTable(DBCHANDLE queue, PDBSCONNECTION_S repository, const ListedTable& table);

// Replaces the selection by one row per distinct schema and table of the
// file descriptions; the queue's code.
DBCRETURN SelectEveryTable(DBCHANDLE queue, PDBSCONNECTION_S repository);

}  // namespace ks::defwiz
