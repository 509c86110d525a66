// The frame of the client's operations on a location or statement: the
// exception guard, the null handle, the location's lock and the entry rule.
#pragma once

#include <memory>
#include <mutex>

#include "lib/base/platform/entryguard.h"
#include "lib/brisant/client_records.h"
#include "lib/dbc/messages/entryreport.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::brisant {

// Whether an operation reaches the data source, and so does nothing when
// the queue reports an error at entry.
enum class Entry { kAlways, kUnlessError };

inline std::recursive_mutex& LockOf(LocationRecord& record) {
    return record.lock;
}
inline Location& TargetOf(LocationRecord& record) {
    return *record.location;
}
inline std::recursive_mutex& LockOf(StatementRecord& record) {
    return record.location->lock;
}
inline Statement& TargetOf(StatementRecord& record) {
    return *record.statement;
}

// Takes the location off its environment's list.
void Unlist(LocationRecord& location);
inline void Unlist(StatementRecord&) {}
inline void Forget(LocationRecord& record) {
    record.location.reset();
}
inline void Forget(StatementRecord& record) {
    record.statement.reset();
}

// Runs `body` on the record's implementation under its location's lock; a
// null handle, or an error at entry, gives what `none` gives, and a failure
// `failure`.
template <typename Record, typename Result, typename None, typename Body>
Result OnRecord(DBCHANDLE queue, DBCHANDLE handle, Entry entry, Result failure, None none,
                Body body) {
    return ks::GuardEntry<>(
        failure,
        [&]() -> Result {
            auto* record = static_cast<Record*>(handle);
            if (record == nullptr) {
                return none();
            }
            std::lock_guard lock(LockOf(*record));
            if (entry == Entry::kUnlessError && ErrorAtEntry(queue)) {
                return none();
            }
            return body(TargetOf(*record));
        },
        ks::dbc::ReportTo(queue));
}

// For operations that answer a value: null or zero when nothing was done.
template <typename Record, typename Result, typename Body>
Result ValueOn(DBCHANDLE queue, DBCHANDLE handle, Entry entry, Result zero, Body body) {
    return OnRecord<Record>(
        queue, handle, entry, zero, [zero] { return zero; }, body);
}

// For operations that answer the queue's code.
template <typename Record, typename Body>
DBCRETURN CodeOn(DBCHANDLE queue, DBCHANDLE handle, Entry entry, Body body) {
    return OnRecord<Record>(
        queue, handle, entry, DBC_ERROR, [queue] { return DBCGetMsgCodeS(queue); }, body);
}

// Ends the record's connection or statement at the data source with `end`
// unless the queue reports an error, then frees the record whatever the
// queue holds.
template <typename Record, typename End>
DBCRETURN Release(DBCHANDLE queue, DBCHANDLE handle, End end) {
    return ks::GuardEntry<>(
        DBC_ERROR,
        [&] {
            auto* record = static_cast<Record*>(handle);
            if (record == nullptr) {
                return DBCGetMsgCodeS(queue);
            }
            std::unique_ptr<Record> owner(record);
            Unlist(*record);
            std::lock_guard lock(LockOf(*record));
            if (!ErrorAtEntry(queue)) {
                end(TargetOf(*record));
            }
            Forget(*record);
            return DBCGetMsgCodeS(queue);
        },
        ks::dbc::ReportTo(queue));
}

}  // namespace ks::brisant
