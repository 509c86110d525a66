// Whether a driver's locking concurrency locks. A DBMS of no known lock
// clause has only its driver's word for a record lock (SQL_CONCUR_LOCK), and
// some drivers accept it and lock nothing (SQLite's). So the word is tested
// once per data source before a lock is trusted: on connections of its own,
// one locks the row, a second tries to take the same lock within a second.
// Refused, the driver's locks hold; taken, they hold nothing and every
// locking READ of the data source is refused. The answer is kept for the
// process.
#pragma once

#include <span>

#include "lib/dbc/messages/types.h"
#include "runtime/filehandler/conversion/valueslot.h"
#include "runtime/filehandler/tables/table.h"
#include "runtime/filehandler/tables/tablecodes.h"

namespace ks::fh {

enum class DriverLocks {
    kHold,         // another connection waits for the lock, then gives up
    kHoldNothing,  // another connection takes the same lock at once
    kNoRow,        // no row of `key` to test on: nothing known yet
    kFailed,       // the test could not be made (the diagnostics in the log)
};

// Tests on the row of `key` whether another connection is kept from the
// lock of the file's lock statement (locktext.h).
DriverLocks TestDriverLocks(FHFILE& file, std::span<FHVALUE> key);

// The answer for the file's data source, tested on the row of `key` when
// not known yet: kResultOk when its locks hold, kResultNoRow when there was
// no row to test on, else kResultFailed with the reason in `queue`.
TableResult CheckDriverLocks(DBCHANDLE queue, FHFILE& file, std::span<FHVALUE> key);

}  // namespace ks::fh
