// The SYSPRIVILEGES rows of a table made or dropped by DDL.
#pragma once

#include "lib/datasrc/tables/dstable.h"
#include "lib/dbc/messages/types.h"
#include "lib/sql/machine/statement.h"

namespace ks::sql::execution {

// Grants `user` DELETE, INSERT, SELECT and UPDATE on `table`, each
// grantable. A catalog without SYSPRIVILEGES gets nothing; when `required`
// (the catalog is protected) that is an error. False after an error.
bool WritePrivileges(DBCHANDLE queue, const SQLSTATEMENT_S* statement, DBCHANDLE catalog,
                     const DSTABLE_S& table, const char* user, bool required);

// Deletes every row of the table (schema and name) from SYSPRIVILEGES, with
// the same rule for a catalog without it. False after an error.
bool DeletePrivileges(DBCHANDLE queue, const SQLSTATEMENT_S* statement, DBCHANDLE catalog,
                      const char* schema, const char* name, bool required);

}  // namespace ks::sql::execution
