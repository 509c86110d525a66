// The statement texts of catalog creation and removal, written for the
// database the connection information describes.
#pragma once

#include <string>
#include <vector>

#include "generator/client/dbsclient.h"
#include "generator/repository/catalog/tables.h"

namespace ks::repository {

// CREATE TABLE of `table`: key clauses only where `info` has the
// table-constraint flag; type names from `info` (null: the plain ODBC names).
std::string CreateTableText(const TLMDB_TABLE_DESCRIPTOR_S& table, const DBSINFO_S* info);

// The CREATE UNIQUE INDEX texts of `table` ("_PK", then "_UN"): none without
// the create-index flag or on a DBMS whose name holds "ORACLE".
std::vector<std::string> CreateIndexTexts(const TLMDB_TABLE_DESCRIPTOR_S& table,
                                          const DBSINFO_S* info);

// The four texts that drop the catalog, several DROP TABLE statements each.
std::vector<std::string> DropCatalogTexts();

}  // namespace ks::repository
