// The counters of records read.
#include "lib/datasrc/recordsread.h"

#include "lib/datasrc/tabledata.h"

namespace ks::datasrc {

namespace {

// One counter per thread, so it needs no lock. RestartRecordsRead leaves it alone; callers compare
// two readings.
thread_local std::uint64_t thread_records_read = 0;

}  // namespace

std::uint64_t RecordsRead(DBCHANDLE table) {
    return table != nullptr ? static_cast<PTABLEDATA>(table)->records_read : 0;
}

void RestartRecordsRead(DBCHANDLE table) {
    if (table != nullptr) {
        static_cast<PTABLEDATA>(table)->records_read = 0;
    }
}

std::uint64_t ThreadRecordsRead() {
    return thread_records_read;
}

void CountRecordRead(std::uint64_t& table_count) {
    CountRecordsRead(table_count, 1);
}

// Both totals grow here together; `table_count` is the handle's own `records_read`, passed by
// reference.
void CountRecordsRead(std::uint64_t& table_count, std::uint64_t count) {
    table_count += count;
    thread_records_read += count;
}

}  // namespace ks::datasrc
