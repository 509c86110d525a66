// A message queue of the caller's own for the length of a scope: for the
// messages of one step that are looked at, moved on or dropped as a whole.
#pragma once

#include "lib/dbc/messages/msgqueue.h"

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

// Moves the messages and the result code of a step's own queue to the
// caller's queue. Gives the step's own result, whatever the caller's queue
// held before.
inline DBCRETURN PassMessagesOn(DBCHANDLE caller, DBCHANDLE own) {
    const DBCRETURN code = DBCGetMsgCodeS(own);
    DBCMoveMessagesS(caller, own);
    if (code != DBC_SUCCESS) {
        DBCRegisterMsgCodeS(caller, code);
    }
    return code;
}

// Ends a request's own queue: its messages and result code go to the
// caller's queue, the queue is destroyed and set to null. Gives the caller's
// result.
inline DBCRETURN HandOverQueue(DBCHANDLE caller, DBCHANDLE& queue) {
    if (queue != nullptr) {
        PassMessagesOn(caller, queue);
        DBCDestroyMsgQueueS(queue);
        queue = nullptr;
    }
    return DBCGetMsgCodeS(caller);
}

}  // namespace ks::dbc
