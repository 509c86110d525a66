// RIGHT OUTER JOIN read as the LEFT join it mirrors, FULL OUTER JOIN turned
// round where its right side is a nested joined table.
#pragma once

#include "lib/sql/compiler/query/querycompile.h"

namespace ks::sql::compiler {

// The chain to compile for `written`: `a RIGHT JOIN b ON c` keeps every row
// of b, so it is read as `b LEFT JOIN a ON c`, at the head of a chain or of
// a nested joined table, and as the last join of a chain without nested
// tables (`(a .. y) RIGHT JOIN z` as `z LEFT JOIN (a .. y)`); `a FULL JOIN
// (b .. z) ON c` at the head of a chain is read as `(b .. z) FULL JOIN a ON
// c`, and `a LEFT JOIN (b .. z) ON c` where b .. z holds a RIGHT or FULL
// join as `(b .. z) RIGHT JOIN a ON c` (an INNER join likewise as `(b .. z)
// INNER JOIN a ON c`), inner nested tables turned first. The new nodes live in the statement's heap; the parse tree
// stays as written. A RIGHT join elsewhere is read with the chain before it as the side it
// null-supplies.
const DMOUTERJOIN_S* MirrorRightJoins(const Compile& c, const DMOUTERJOIN_S* written);

// Whether a RIGHT or FULL join lies in the chain from `node`, nested and
// parenthesised joined tables included.
bool HasRightJoin(const DMOUTERJOIN_S* node);

// Puts the tables of `written` in `tablelist`, appended from position
// `from` (0-based) on in the order they were read, back in FROM order, so
// that SELECT * shows the columns as written.
void RestoreFromOrder(KSLIST tablelist, int from, const DMOUTERJOIN_S* written);

}  // namespace ks::sql::compiler
