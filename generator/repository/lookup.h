// Look-ups of the repository: one that tells whether it found its record,
// judged on a queue of its own, and the collection of a select's rows.
#pragma once

#include <vector>

#include "lib/dbc/messages/msgqueue.h"

namespace ks::repository {

// Runs `lookup(queue)` on a queue of its own: whether it found its record.
// Its messages join `queue`, its no-data code does not.
template <typename Lookup>
bool Found(DBCHANDLE queue, Lookup&& lookup) {
    DBCHANDLE own = DBCCreateMsgQueueS(queue);
    if (own == nullptr) {
        return false;
    }
    const DBCRETURN code = lookup(own);
    DBCResetMsgCodeS(own, DBC_NO_DATA);
    DBCMoveMessagesS(queue, own);
    DBCDestroyMsgQueueS(own);
    return code == DBC_SUCCESS || code == DBC_SUCCESS_WITH_INFO;
}

// A row procedure of the repository's selects that keeps every row in the
// std::vector<Row> it is given.
template <typename Row>
int CollectRow(void* row, void* rows) {
    static_cast<std::vector<Row>*>(rows)->push_back(*static_cast<const Row*>(row));
    return 1;
}

}  // namespace ks::repository
