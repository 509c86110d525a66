// The SQLSTATEs a queue holds, for tables of cases that expect a few of them.
#pragma once

#include <string>
#include <vector>

#include "tests/support/queue_records.h"

namespace ks::test {

// The states of the queue's records, oldest first, joined with blanks ("" when
// there are none), after checking that every record carries native error 1
// and the code that belongs to its state (1 for "01004", -1 for others).
// The queue is left empty.
inline std::string DrainStates(DBCHANDLE queue) {
    std::string states;
    for (const QueueRecord& r : DrainQueue(queue)) {
        if (!states.empty()) {
            states += ' ';
        }
        bool warning = r.state == "01004";
        bool consistent = r.native == 1 && r.code == (warning ? DBC_SUCCESS_WITH_INFO : DBC_ERROR);
        states += consistent ? r.state : r.state + "(inconsistent)";
    }
    DBCFreeMsgsS(queue);
    return states;
}

// The texts of the queue's records, oldest first; the queue is left empty.
inline std::vector<std::string> DrainTexts(DBCHANDLE queue) {
    std::vector<std::string> texts;
    for (const QueueRecord& r : DrainQueue(queue)) {
        texts.push_back(r.text);
    }
    DBCFreeMsgsS(queue);
    return texts;
}

}  // namespace ks::test
