// The wire image of a table definition and of a schema record as the
// "DataSource" service writes them, from the service's own code.
#pragma once

#include "lib/datasrc/tables/dsschema.h"
#include "lib/datasrc/tables/dstable.h"
#include "tests/peers/session.h"

namespace ks::peers {

// The number 1 and the tagged items of `table`, or the number 0 for none.
void AppendTable(Reply& reply, const DSTABLE_S* table);
// The number 1, name, owner and id of `schema`, or the number 0 for none.
void AppendSchema(Reply& reply, const DS_SCHEMA_S* schema);

}  // namespace ks::peers
