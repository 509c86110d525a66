// A message queue owned by one handle record: created with it, destroyed
// with it.
#pragma once

#include "lib/dbc/messages/msgqueue.h"

namespace ks::driver {

class OwnedQueue {
  public:
    // Errors of the creation go to `parent` (which may be null).
    explicit OwnedQueue(DBCHANDLE parent = nullptr) : queue_(DBCCreateMsgQueueS(parent)) {}
    ~OwnedQueue() { DBCDestroyMsgQueueS(queue_); }
    OwnedQueue(const OwnedQueue&) = delete;
    OwnedQueue& operator=(const OwnedQueue&) = delete;

    DBCHANDLE get() const { return queue_; }
    bool valid() const { return queue_ != nullptr; }

  private:
    DBCHANDLE queue_;
};

}  // namespace ks::driver
