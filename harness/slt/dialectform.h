// Statements of the published material respelled: in the dialect, in the
// standard meaning of constructs the dialect answers otherwise, and with
// their FROM lists reordered.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "harness/slt/sqltokens.h"

namespace ks::slt {

// The dialect's spelling of what it has under another: no AS before a
// correlation name, "<>" for "!=", "=" for "==", and a correlation name of
// its own for a table of a subquery that its outer query names alike (where
// the subquery never qualifies a column with that name).
Tokens ToDialect(Tokens tokens);

// The statement with the standard meaning written out in the dialect:
// x BETWEEN a AND b as (x >= a AND x <= b), AVG(x) over doubles, SUM(x) as
// an integer, a select-list alias a GROUP BY names renamed, so that it
// groups by the column, and where a comparison's operand computes a NULL
// of its own, conditions in three values (threevalued.h). Empty when it
// holds none of them.
std::string StandardForm(const Tokens& tokens);

// The select-list aliases of the statement's first SELECT that a GROUP BY
// item of it names as well (the dialect groups by the alias then): their
// token indexes.
std::vector<std::size_t> AliasesGroupedBy(const Tokens& tokens);

// For a query of one SELECT over a plain FROM list of two or more tables
// and no "*": the query with its FROM list reversed, then `shuffles` orders
// drawn from `seed`. Empty for any other statement.
std::vector<std::string> FromOrders(const Tokens& tokens, int shuffles, std::uint32_t seed);

}  // namespace ks::slt
