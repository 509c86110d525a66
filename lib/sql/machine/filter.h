// Running a compiled condition to choose rows: the filters of the row
// fetcher (WHERE, ON), HAVING, and the rows a searched DELETE or UPDATE
// touches.
#pragma once

#include <cstdint>

#include "lib/dbc/messages/types.h"
#include "lib/sql/machine/machine.h"

// Runs the condition block at `Position` and pops its truth value into
// `Accepted`: true only for TRUE; FALSE, UNKNOWN (a comparison with an empty
// scalar subquery, an undefined function result) and any error reject the
// row. A position of -1 (no condition) accepts every row. Returns the
// queue's code.
DBCRETURN DBCExecConditionS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, DBCLEN Position, bool* Accepted);

namespace ks::sql::machine {

// Conditions run by DBCExecConditionS on the calling thread (a position of
// -1 runs none). Tests use it to state how often rows are tested.
std::uint64_t ThreadConditionsRun();

}  // namespace ks::sql::machine
