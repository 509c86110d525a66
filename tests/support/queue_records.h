// Reads message-queue records into plain values for assertions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"

namespace ks::test {

struct QueueRecord {
    DBCRETURN result;  // of DBCQueryMsgS
    DBCRETURN code;
    std::string state;
    std::int32_t native;
    std::string text;
    DBCLEN length;
};

inline QueueRecord PopRecord(DBCHANDLE queue, DBCLEN capacity = 1024) {
    // One byte more than announced, so an untouched buffer still reads as "X...".
    std::vector<KSTCHAR_T> buffer(capacity > 0 ? capacity + 1 : 2, 'X');
    buffer.back() = '\0';
    KSTCHAR_T state[6] = {'X', 'X', 'X', 'X', 'X', 'X'};
    QueueRecord record{};
    record.native = -7777;  // left alone when nothing is returned
    record.result = DBCQueryMsgS(queue, &record.code, state, &record.native, buffer.data(),
                                 capacity, &record.length);
    record.state.assign(state, 5);
    record.text = buffer.data();
    return record;
}

// Every record up to the first 100, in the order DBCQueryMsgS returns them.
inline std::vector<QueueRecord> DrainQueue(DBCHANDLE queue) {
    std::vector<QueueRecord> records;
    for (QueueRecord r = PopRecord(queue); r.result == DBC_SUCCESS; r = PopRecord(queue)) {
        records.push_back(r);
    }
    return records;
}

// Creates a queue and destroys it at the end of the scope.
class ScopedQueue {
  public:
    ScopedQueue() : handle_(DBCCreateMsgQueueS(nullptr)) {}
    ~ScopedQueue() { DBCDestroyMsgQueueS(handle_); }
    ScopedQueue(const ScopedQueue&) = delete;
    ScopedQueue& operator=(const ScopedQueue&) = delete;
    DBCHANDLE get() const { return handle_; }
    operator DBCHANDLE() const { return handle_; }

  private:
    DBCHANDLE handle_;
};

}  // namespace ks::test
