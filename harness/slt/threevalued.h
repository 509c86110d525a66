// The standard's three-valued conditions written out in the dialect.
//
// The dialect compares NULL as a value (equal to NULL, lower than every
// other value), so its comparisons are never UNKNOWN. Written out, each
// condition is tested for being TRUE or for being FALSE by its parts: a
// comparison is TRUE (or FALSE) only where neither operand is NULL, and NOT
// turns the one test into the other, so NOT, AND and OR over a comparison
// with a NULL operand come out as the standard has them.
#pragma once

#include <optional>

#include "harness/slt/sqltokens.h"

namespace ks::slt {

// The statement with its WHERE, HAVING and ON conditions and the conditions
// of its searched CASEs written out in three values, where one of their
// comparisons has an operand that computes a NULL of its own (a CASE
// without ELSE, a CASE giving NULL, NULLIF); nothing for any other
// statement, one of more than one SELECT or one with a predicate other than
// a comparison and IS [NOT] NULL (IN, LIKE, EXISTS, BETWEEN).
std::optional<Tokens> ThreeValuedConditions(const Tokens& tokens);

}  // namespace ks::slt
