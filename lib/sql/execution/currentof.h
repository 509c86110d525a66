// WHERE CURRENT OF: the open table of a cursor of the same session, standing
// on the row the cursor last fetched.
#pragma once

#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/execution/execunit.h"

namespace ks::sql::execution {

// The handle of `table` in the execution unit of the session whose
// statement has the cursor name `cursor`. Null with "34000" for an unknown
// cursor, "24000" for a cursor without a fetched row or not FOR UPDATE and
// "42S02" when the cursor reads another table. `definition` (when given)
// receives the table's definition.
DBCHANDLE GetCursorTableHandle(DBCHANDLE queue, const SQLEXECUNIT_S& unit, const KSTCHAR_T* cursor,
                               const KSTCHAR_T* table, const DSTABLE_S** definition = nullptr);

}  // namespace ks::sql::execution
