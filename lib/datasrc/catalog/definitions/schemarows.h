// The SYSSCHEMATA rows of schemas.
#pragma once

#include <string_view>

#include "lib/datasrc/catalog/rows/catalogdata.h"
#include "lib/datasrc/tables/dsschema.h"

namespace ks::catalog {

// Fills owner and number of the schema named in `schema` (in `heap`);
// false when there is no such row (nothing reported) or it cannot be read.
bool ReadSchemaDefinitions(DBCHANDLE queue, CATALOGDATA& catalog, KSHEAP heap, PDS_SCHEMA_S schema);
// Fills name and owner of the schema numbered in `schema`.
bool ReadSchemaDefinitionsById(DBCHANDLE queue, CATALOGDATA& catalog, KSHEAP heap,
                               PDS_SCHEMA_S schema);
// Deletes the row of the schema name; the code 100 when there is none.
DBCRETURN DeleteSchemaDefinitions(DBCHANDLE queue, CATALOGDATA& catalog, std::string_view name);

}  // namespace ks::catalog
