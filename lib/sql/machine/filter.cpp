// Running a condition to choose rows.
#include "lib/sql/machine/filter.h"

#include "lib/dbc/messages/msgqueue.h"
#include "lib/sql/machine/machine_stack.h"
#include "lib/sqloperators/truth.h"

namespace {

thread_local std::uint64_t conditions_run = 0;

}  // namespace

std::uint64_t ks::sql::machine::ThreadConditionsRun() {
    return conditions_run;
}

DBCRETURN DBCExecConditionS(DBCHANDLE hMsgQueue, PRUNUNIT RunUnit, DBCLEN Position,
                            bool* Accepted) {
    bool accepted = Position == -1;
    if (!accepted && RunUnit != nullptr) {
        // Counted before the run, so a condition that fails counts too.
        ++conditions_run;
    }
    // A failed call leaves no result to rely on, so nothing is popped and the row stays rejected.
    if (!accepted && RunUnit != nullptr && DBCExecCallS(hMsgQueue, RunUnit, Position) >= 0) {
        std::intptr_t truth = 0;
        accepted = ks::sql::machine::PopInt(hMsgQueue, RunUnit, &truth) &&
                   ks::sql::Accepts(static_cast<DBCBOOL>(truth));
    }
    // The queue is read again here, so an error it already held rejects the row even at position
    // -1.
    if (Accepted != nullptr) {
        *Accepted = accepted && ks::dbc::MsgCode(hMsgQueue) >= 0;
    }
    return ks::dbc::MsgCode(hMsgQueue);
}
