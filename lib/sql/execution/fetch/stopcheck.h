// Whether an execution must end between two rows: cancelled from another
// thread, or past the statement's time-out.
#pragma once

#include "lib/dbc/messages/types.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::execution {

// True, with "HY008" (cancelled) or "HYT00" (time-out) in the queue, when
// the run unit's execution must end now; false without a stop signal.
bool StopRequested(DBCHANDLE queue, PRUNUNIT unit);
// A new call on the run unit's result begins: its time-out counts from
// now, and a cancel made while no call ran is forgotten.
void RestartStop(DBCHANDLE unit);

}  // namespace ks::sql::execution
