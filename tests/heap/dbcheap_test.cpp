/*
 * Exercises heap calls that take a message queue: a failed allocation or creation returns null and
 * leaves an HY001 record in that queue.
 */
#include "lib/dbc/messages/dbcheap.h"

#include <gtest/gtest.h>

#include "tests/support/queue_records.h"

namespace {

using ks::test::DrainQueue;
using ks::test::ScopedQueue;

TEST(DbcHeap, FailedAllocationIsReportedOnceAfterTheOtherRecords) {
    ScopedQueue queue;
    KSHEAP heap = DBCCreateHeapS(queue, 1024);
    ASSERT_NE(heap, nullptr);
    void* block = DBCAllocS(queue, heap, 100);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_SUCCESS);

    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "earlier");
    // One byte past the largest block and SIZE_MAX both fail, yet together they add one record, so
    // the drain below yields 2, not 3.
    EXPECT_EQ(DBCAllocS(queue, heap, ks::heap::kMaxBlockSize + 1), nullptr);
    EXPECT_EQ(DBCAllocS(queue, heap, SIZE_MAX), nullptr);
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_ERROR);

    auto records = DrainQueue(queue);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "earlier");
    EXPECT_EQ(records[1].state, "HY001");
    EXPECT_EQ(records[1].code, DBC_ERROR);
    EXPECT_EQ(records[1].text, "") << "a deliverable without an out-of-memory text";
    EXPECT_EQ(records[1].length, 0);

    // The block must go back while its heap still exists.
    DBCFreeS(block);
    DBCFreeS(nullptr);
    DBCDestroyHeapS(heap);
}

TEST(DbcHeap, FailedCreationIsReported) {
    ScopedQueue queue;
    // Null means no heap to destroy; only the queue carries the error.
    EXPECT_EQ(DBCCreateHeapS(queue, SIZE_MAX), nullptr);
    auto records = DrainQueue(queue);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HY001");
}

}  // namespace
