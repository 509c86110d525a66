// The SQL engine of a program that compiles and runs statements against a
// SqlTables catalog: statement creation planned by the query compiler,
// tables loaded from the catalog handle.
#pragma once

#include "lib/sql/compiler/query/tablesource.h"
#include "lib/sql/planner/statementplan.h"
#include "lib/sql/sqlservice.h"
#include "tests/support/sql_tables.h"

namespace ks::test {

inline void UseSqlEngine() {
    DMSetTableSourceS(&SqlTables::Hooks());
}

}  // namespace ks::test
