// The code of subqueries in predicates.
#pragma once

#include "lib/sql/compiler/codegen/context.h"

namespace ks::sql::compiler {

// The subquery and the code that leaves `op`'s result on the stack: at every
// evaluation when the subquery is correlated, else once per execution (kept
// in a cell). `first` receives the type of its first result column, `out`
// (when given) the compiled subquery. False when it could not be compiled.
bool SubqueryValue(Context& c, DMQUERY_S* query, DBCEXECPROC op, DESCRIPTOR* first,
                   DMSUBQUERY_S* out = nullptr);
// The subquery and the code that makes its rows ready: at every evaluation
// when correlated, else once per execution. Its readers ask only whether a
// value is among the rows (IN, ANY, ALL), so it is compiled with ALL: the
// operand keeps each value once. An uncorrelated one is compiled once per
// enclosing query: the condition, a key's values and the key's re-check
// read the same rows, made ready by whichever runs first.
bool MaterialisedSubquery(Context& c, DMQUERY_S* query, DMSUBQUERY_S* sq);
// left op (subquery), and value [NOT] IN (subquery).
DBCLEN CompareWithSubquery(Context& c, DMCOMPARISON_S* node);
DBCLEN InSubquery(Context& c, DMIN_S* node);

}  // namespace ks::sql::compiler
