// The names of a FROM list with many tables, indexed so that each table or
// column name of the query is found by one search instead of one per table. The
// index lives in the statement's heap and is brought up to date with the
// tables appended since it was last used.
#pragma once

#include "lib/sql/compiler/query/querycompile.h"

namespace ks::sql::compiler {

// From this many tables on, a FROM list is searched through its index.
constexpr int kIndexedTables = 8;

inline bool Indexed(const DMQUERYPLAN_S* plan) {
    return plan->tablelist != nullptr && ks_lscount(plan->tablelist) >= kIndexedTables;
}

struct NamedColumn {
    DMBASETABLE_S* table;  // the first table of the FROM list holding the name
    PDSCOLUMN_S column;
    int holders;  // tables holding the name, counted up to 2
};

// The index of `plan`'s FROM list; null with "HY001" in the queue.
DMNAMEINDEX_S* NameIndexOf(const Compile& c, DMQUERYPLAN_S* plan);
// The first table of the FROM list named `name` (its correlation or table
// name), or null.
DMBASETABLE_S* TableNamed(DMNAMEINDEX_S* index, const char* name);
// The first table of the plan's correlation list (its own tables, those of
// the queries around it and of subqueries compiled before) named `name`,
// or null; null with "HY001" in the queue when memory runs out.
DMBASETABLE_S* CorrelationNamed(const Compile& c, DMQUERYPLAN_S* plan, const char* name);
// The column `name` of the FROM list; `column` null when no table has it.
NamedColumn ColumnNamed(DMNAMEINDEX_S* index, const char* name);

}  // namespace ks::sql::compiler
