// A queue of its own for one step of an export, so that the step is judged
// by its own result and not by what earlier steps left in the caller's
// queue; its messages join the caller's queue when it ends.
#pragma once

#include "lib/dbc/messages/msgqueue.h"

namespace ks::repository {

class StepQueue {
  public:
    explicit StepQueue(DBCHANDLE caller) : caller_(caller), own_(DBCCreateMsgQueueS(caller)) {}
    ~StepQueue() {
        if (own_ != nullptr) {
            DBCMoveMessagesS(caller_, own_);
            DBCDestroyMsgQueueS(own_);
        }
    }
    StepQueue(const StepQueue&) = delete;
    StepQueue& operator=(const StepQueue&) = delete;

    // The step's queue; the caller's when none could be made.
    DBCHANDLE get() const { return own_ != nullptr ? own_ : caller_; }
    DBCRETURN code() const { return DBCGetMsgCodeS(get()); }
    bool failed() const { return code() < 0; }

  private:
    DBCHANDLE caller_;
    DBCHANDLE own_;
};

}  // namespace ks::repository
