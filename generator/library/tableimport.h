// The import of one table of an ODBC database into the repository: the
// table, its columns in catalog order and its indexes, as the import
// dialog of the generator library does it for each table the user picks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "generator/client/dbsclient.h"
#include "generator/repository/tlmdb.h"

namespace ks::library {

enum class ExistingTable { kReplace, kKeep };

// Imports `schema`.`table` (no schema when empty) of the database `source`
// is connected to. A table the repository holds already is replaced or
// kept as `existing` says. True when the table was imported; the errors of
// the repository and of the catalog calls are in the queue.
bool ImportDatabaseTable(DBCHANDLE queue, PDBSCONNECTION_S repository, PDBSCONNECTION_S source,
                         const std::string& schema, const std::string& table,
                         ExistingTable existing);

// True when the repository holds `table` (its schema and name); a failed
// lookup counts as not held, with its error in the queue.
bool RepositoryHoldsTable(DBCHANDLE queue, PDBSCONNECTION_S repository,
                          const TLMDB_TABLE_S& table);

// A table of the source database as its catalog lists it; `schema` is empty
// when the table has none.
struct SourceTable {
    std::string schema;
    std::string table;
};

// The tables (of type "TABLE") of every schema of the source database, in
// the driver's order; rows without a table name are left out. A failing
// catalog call gives the tables read so far, its error in the queue.
std::vector<SourceTable> ListSourceTables(DBCHANDLE queue, PDBSCONNECTION_S source);

// The answers to "Table %s already exists. Overwrite?".
enum class Overwrite { kYes, kYesToAll, kNo, kCancel };

// How the question names a table: "schema"."table", or "table" alone when
// it has no schema.
std::string TableDisplayName(const SourceTable& table);

// Asked for each chosen table the repository holds already, with its
// display name.
using OverwriteQuestion = std::function<Overwrite(const std::string& display_name)>;

// Imports the chosen tables in order. A table the repository holds is
// replaced after "Yes" or "Yes to all" (which answers every later question
// too), kept after "No"; "Cancel" keeps it and imports no further table.
// Repository errors of one table leave the others to be imported. True when
// at least one table was imported.
bool ImportChosenTables(DBCHANDLE queue, PDBSCONNECTION_S repository, PDBSCONNECTION_S source,
                        const std::vector<SourceTable>& chosen, const OverwriteQuestion& ask);

}  // namespace ks::library
