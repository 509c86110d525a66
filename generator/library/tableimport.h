// The import of one table of an ODBC database into the repository: the
// table, its columns in catalog order and its indexes, as the import
// dialog of the generator library does it for each table the user picks.
#pragma once

#include <string>

#include "generator/client/dbsclient.h"

namespace ks::library {

enum class ExistingTable { kReplace, kKeep };

// Imports `schema`.`table` (no schema when empty) of the database `source`
// is connected to. A table the repository holds already is replaced or
// kept as `existing` says. True when the table was imported; the errors of
// the repository and of the catalog calls are in the queue.
bool ImportDatabaseTable(DBCHANDLE queue, PDBSCONNECTION_S repository, PDBSCONNECTION_S source,
                         const std::string& schema, const std::string& table,
                         ExistingTable existing);

}  // namespace ks::library
