// What the set-function operator reads: the value of a set function for
// the group row the grouped plan stands on.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/compiler/query/queryplan.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::execution {

// Gives every set function of `plan` that has none the evaluator that reads
// its value from the group table. The evaluators live as long as the
// group table's definition, which is the statement's. The queue's code.
DBCRETURN AttachSetFunctionValues(DBCHANDLE queue, const DMQUERYPLAN_S* plan);

}  // namespace ks::sql::execution
