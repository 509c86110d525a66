// RIGHT OUTER JOIN read as the LEFT join it mirrors.
#pragma once

#include "lib/sql/compiler/query/querycompile.h"

namespace ks::sql::compiler {

// The chain to compile for `written`: `a RIGHT JOIN b ON c` keeps every row
// of b, so it is read as `b LEFT JOIN a ON c`, at the head of a chain or of
// a nested joined table, and as the last join of a chain without nested
// tables (`(a .. y) RIGHT JOIN z` as `z LEFT JOIN (a .. y)`). The new nodes
// live in the statement's heap; the parse tree stays as written. A RIGHT
// join elsewhere is left for the row fetcher to refuse.
const DMOUTERJOIN_S* MirrorRightJoins(const Compile& c, const DMOUTERJOIN_S* written);

// Puts the tables of `written` in `tablelist`, appended from position
// `from` (0-based) on in the order they were read, back in FROM order, so
// that SELECT * shows the columns as written.
void RestoreFromOrder(KSLIST tablelist, int from, const DMOUTERJOIN_S* written);

}  // namespace ks::sql::compiler
