// The catalog statement creation plans against in these tests: the table
// T (A, B, C) in memory, registered as the source of table definitions.
#pragma once

#include "lib/sql/sqlservice.h"
#include "tests/support/sql_tables.h"

namespace ks::test {

inline DBCHANDLE StatementCatalog() {
    static SqlTables* tables = [] {
        DMSetTableSourceS(&SqlTables::Hooks());
        auto* made = new SqlTables;
        made->Table("CREATE TABLE T (A INTEGER, B CHAR(10), C INTEGER)");
        return made;
    }();
    return tables->handle();
}

}  // namespace ks::test
