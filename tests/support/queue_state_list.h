// The SQLSTATEs of a queue's records as a list, for comparing with a table.
#pragma once

#include <string>
#include <vector>

#include "tests/support/queue_records.h"

namespace ks::test {

// The states of the records, oldest first; the records are taken out.
inline std::vector<std::string> StateList(DBCHANDLE queue) {
    std::vector<std::string> states;
    for (const QueueRecord& record : DrainQueue(queue)) {
        states.push_back(record.state);
    }
    return states;
}

}  // namespace ks::test
