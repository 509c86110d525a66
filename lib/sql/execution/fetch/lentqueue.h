// A message queue lent for one call whose reports are not the caller's
// (a value put that may not fit, a value computed to look something up):
// given back when it goes out of scope, emptied, for the next one.
#pragma once

#include <mutex>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"

namespace ks::sql::execution {

// The queues live as long as the process: nothing of this is torn down at
// exit, when other threads may have been stopped anywhere (a per-thread
// queue needs a key deleted at unload, which on Windows can wait for ever
// on a thread already gone).
class LentQueue {
  public:
    LentQueue() {
        std::lock_guard lock(Pool().mutex);
        if (!Pool().idle.empty()) {
            queue_ = Pool().idle.back();
            Pool().idle.pop_back();
        }
        if (queue_ == nullptr) {
            queue_ = DBCCreateMsgQueueS(nullptr);
        }
    }
    ~LentQueue() {
        if (queue_ != nullptr) {
            DBCFreeMsgsS(queue_);
            std::lock_guard lock(Pool().mutex);
            Pool().idle.push_back(queue_);
        }
    }
    LentQueue(const LentQueue&) = delete;
    LentQueue& operator=(const LentQueue&) = delete;
    DBCHANDLE get() const { return queue_; }

  private:
    struct Idle {
        std::mutex mutex;
        std::vector<DBCHANDLE> idle;
    };
    static Idle& Pool() {
        static Idle* const pool = new Idle;
        return *pool;
    }
    DBCHANDLE queue_ = nullptr;
};

}  // namespace ks::sql::execution
