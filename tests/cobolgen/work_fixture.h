// Tests on the work tables of our own driver, registered beside the test
// databases' drivers: each test opens the work data source and drops its
// tables at the end.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "generator/cobol/worktables/worktables.h"
#include "lib/dbc/messages/msgqueue.h"
#include "tests/repostore/driver_registration.h"
#include "tests/support/queue_records.h"

namespace ks::test::cobolgen {

// The queue's records as "STATE text" lines; the queue is empty afterwards.
inline std::string QueueText(DBCHANDLE queue) {
    std::string text;
    for (const QueueRecord& record : DrainQueue(queue)) {
        text += record.state + " " + record.text + "\n";
    }
    DBCFreeMsgsS(queue);
    return text;
}

// How many keys, and components of key `key_number`, the generator lists.
inline int ListedKeys(DBCHANDLE queue, PDBSCONNECTION_S work) {
    int count = 0;
    ks::cobolgen::ListKeys(queue, work, [&](const ks::cobolgen::KeyRow&) { return ++count, 1; });
    return count;
}
inline int ListedComponents(DBCHANDLE queue, PDBSCONNECTION_S work, std::int32_t key_number) {
    int count = 0;
    ks::cobolgen::ListComponents(queue, work, key_number,
                                 [&](const ks::cobolgen::ComponentRow&) { return ++count, 1; });
    return count;
}

class WorkTablesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        work_ = ks::cobolgen::OpenWorkDataSource(queue_);
        ASSERT_NE(work_, nullptr) << QueueText(queue_);
    }
    void TearDown() override {
        if (work_ != nullptr) {
            EXPECT_EQ(ks::cobolgen::DropWorkTables(queue_, work_), DBC_SUCCESS) << QueueText(queue_);
        }
        DBCDestroyMsgQueueS(queue_);
    }

    DBCHANDLE queue_ = DBCCreateMsgQueueS(nullptr);
    PDBSCONNECTION_S work_ = nullptr;
};

}  // namespace ks::test::cobolgen
