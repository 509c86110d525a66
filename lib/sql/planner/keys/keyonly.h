// The marking of key plans whose table needs nothing but the key's bytes.
#pragma once

#include "lib/sql/planner/keys/accessplanner.h"

namespace ks::sql::planner {

// Marks the key plans of each table of `plan` that is read by key plans of
// one key and whose columns the query reads all lie in that key
// (DMKEYPLAN_S `keyonly`): its key's entries are then read without their
// records. A
// table written by the statement, read through a row index or whose columns
// a subquery's code reads is left as it is.
void MarkKeyOnlyReads(const DMQUERYPLAN_S* plan);

}  // namespace ks::sql::planner
