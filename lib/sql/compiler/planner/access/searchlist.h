// Search lists: the access predicates of a table as alternatives (OR) of
// conjunctions (AND), combined as the conditions they come from are.
#pragma once

#include "lib/sql/compiler/query/querycompile.h"
#include "lib/sql/compiler/planner/records/accesspredicate.h"

namespace ks::sql::planner {

using compiler::Compile;

// Alternatives of both sides (OR).
KSLIST SearchListOr(const Compile& c, KSLIST left, KSLIST right);
// Appends the alternatives of `source`, a list no one else holds, to
// `target` (OR), without copying them.
void MoveAlternatives(const Compile& c, KSLIST target, KSLIST source);
// Every alternative of the one side with every one of the other (AND).
KSLIST SearchListAnd(const Compile& c, KSLIST left, KSLIST right);

}  // namespace ks::sql::planner
