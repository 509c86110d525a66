// A message queue for each case, and the states it collected.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lib/dbc/messages/msgqueue.h"
#include "tests/support/queue_records.h"

namespace ks::test {

class QueueTest : public ::testing::Test {
  protected:
    void SetUp() override { queue_ = DBCCreateMsgQueueS(nullptr); }
    void TearDown() override { DBCDestroyMsgQueueS(queue_); }

    // The SQLSTATEs registered since the last call, joined with blanks.
    std::string States() {
        std::string states;
        for (const QueueRecord& r : DrainQueue(queue_)) {
            states += (states.empty() ? "" : " ") + r.state;
        }
        DBCFreeMsgsS(queue_);
        return states;
    }

    DBCHANDLE queue_ = nullptr;
};

}  // namespace ks::test
