// What an entry's guard caught, put into the caller's queue: "HY001" or the error code.
#include "lib/dbc/messages/entryreport.h"

#include "lib/dbc/messages/dbcheap.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::dbc {

// Neither registration allocates: "HY001" only marks the queue.
void ReportTo::operator()(bool no_memory) const noexcept {
    if (no_memory) {
        RegisterNoMemory(queue_);
    } else {
        DBCRegisterMsgCodeS(queue_, DBC_ERROR);
    }
}

}  // namespace ks::dbc
