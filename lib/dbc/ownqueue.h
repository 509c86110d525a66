// A message queue of the caller's own for the length of a scope: for the
// messages of one step that are looked at, moved on or dropped as a whole.
#pragma once

#include "lib/dbc/msgqueue.h"

namespace ks::dbc {

class OwnQueue {
  public:
    OwnQueue() : queue_(DBCCreateMsgQueueS(nullptr)) {}
    ~OwnQueue() { DBCDestroyMsgQueueS(queue_); }
    OwnQueue(const OwnQueue&) = delete;
    OwnQueue& operator=(const OwnQueue&) = delete;
    operator DBCHANDLE() const { return queue_; }

  private:
    DBCHANDLE queue_;
};

}  // namespace ks::dbc
