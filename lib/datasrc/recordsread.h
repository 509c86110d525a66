// How many records the table layer has read from record files: per open
// table handle, and per thread over every handle used on it. Tests use them
// to state exactly how a query reached its rows.
#pragma once

#include <cstdint>

#include "lib/dbc/messages/types.h"

namespace ks::datasrc {

// Records read through `table` since it was opened, or since it was last
// handed to a statement (0 for no handle).
std::uint64_t RecordsRead(DBCHANDLE table);
// Starts the count of `table` again: a handle kept open from one statement
// to the next counts, as a new one does, the records of the statement.
void RestartRecordsRead(DBCHANDLE table);
// Records read by every table handle on the calling thread.
std::uint64_t ThreadRecordsRead();

// Counts one record read through `table` (the table layer's reads only).
void CountRecordRead(std::uint64_t& table_count);
// Counts `count` records read through `table` at once (a pass of a run).
void CountRecordsRead(std::uint64_t& table_count, std::uint64_t count);

}  // namespace ks::datasrc
