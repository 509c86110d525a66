// What the shell prints of a statement's outcome: the rows (values apart by
// " | ", NULL for null, texts as they are), then "(N rows)", or the rows a DELETE, INSERT or
// UPDATE touched, or "OK"; each message as "SQLSTATE text".
#pragma once

#include <ostream>

#include "tools/sqlshell/outcome.h"

namespace ks::sqlshell {

void PrintOutcome(const Outcome& outcome, std::ostream& out);

}  // namespace ks::sqlshell
