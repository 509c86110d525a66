// The stop check of the row fetcher's loops.
#include "lib/sql/execution/fetch/stopcheck.h"

#include "lib/base/platform/stopsignal.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::sql::execution {

// Turns the run unit's stop signal into a yes or no that a loop can act on. A missing unit or
// signal means go on; a cancel or time-out puts its message in the queue before the answer is
// true. Restarting goes through the same signal and does nothing without one.
bool StopRequested(DBCHANDLE queue, PRUNUNIT unit) {
    if (unit == nullptr || unit->stop == nullptr) {
        return false;
    }
    switch (unit->stop->Reason()) {
        case StopSignal::Stop::kNone:
            return false;
        case StopSignal::Stop::kCancelled:
            DBCRegisterMsgS(queue, "HY008", 0, DBC_ERROR, "Operation canceled");
            return true;
        case StopSignal::Stop::kTimedOut:
            DBCRegisterMsgS(queue, "HYT00", 0, DBC_ERROR, "Timeout expired");
            return true;
    }
    return false;
}

void RestartStop(DBCHANDLE unit) {
    auto* run_unit = static_cast<PRUNUNIT>(unit);
    if (run_unit != nullptr && run_unit->stop != nullptr) {
        run_unit->stop->Restart();
    }
}

}  // namespace ks::sql::execution
