// A message queue lent for one use whose reports are not the caller's (a
// value put that may not fit, a value computed to look something up):
// emptied when it goes out of scope, for the next one. A use within an
// execution takes the run unit's queue, so that a value put per key value
// costs no trip to the pool; a use while another holds it (a value computed
// within a value computed) takes one of the pool's.
#pragma once

#include <utility>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/dbc/messages/queuepool.h"
#include "lib/sql/machine/machine.h"

namespace ks::sql::execution {

class LentQueue {
  public:
    explicit LentQueue(PRUNUNIT unit) : unit_(unit), queue_(std::exchange(unit->scratch, nullptr)) {
        if (queue_ == nullptr) {
            queue_ = ks::dbc::LendQueue();
        }
    }
    ~LentQueue() {
        if (queue_ == nullptr) {
            return;
        }
        if (unit_->scratch == nullptr) {
            DBCFreeMsgsS(queue_);
            unit_->scratch = queue_;
        } else {
            ks::dbc::GiveBackQueue(queue_);
        }
    }
    LentQueue(const LentQueue&) = delete;
    LentQueue& operator=(const LentQueue&) = delete;
    DBCHANDLE get() const { return queue_; }

  private:
    PRUNUNIT unit_;
    DBCHANDLE queue_;
};

}  // namespace ks::sql::execution
