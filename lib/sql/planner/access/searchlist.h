// Search lists: the access predicates of a table as alternatives (OR) of
// conjunctions (AND), combined as the conditions they come from are.
#pragma once

#include "lib/sql/compiler/query/querycompile.h"
#include "lib/sql/planner/accesspredicate.h"

namespace ks::sql::planner {

using compiler::Compile;

// Alternatives of both sides (OR).
KSLIST SearchListOr(const Compile& c, KSLIST left, KSLIST right);
// Appends the alternatives of `source`, a list no one else holds, to
// `target` (OR), without copying them.
void MoveAlternatives(const Compile& c, KSLIST target, KSLIST source);
// Every alternative of the one side with every one of the other (AND); where
// that would make more alternatives than TooManyAlternatives allows, the
// side with fewer of them alone (right on a tie): the condition tests every
// row read, so a list that reads more rows loses none. Of the alternatives
// made, those that hold a column to two different integers are left out,
// and so is one whose rows another reads (x = 1 AND y = 7 beside y = 7),
// but one always stays.
KSLIST SearchListAnd(const Compile& c, KSLIST left, KSLIST right);
// Whether both sides have several alternatives and every one of the one
// with every one of the other would make more than 16: ANDed OR terms would
// grow as a power of their number, each alternative planned and read.
bool TooManyAlternatives(KSLIST left, KSLIST right);

}  // namespace ks::sql::planner
