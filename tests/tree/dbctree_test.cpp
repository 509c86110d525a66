/*
 * Checks the tree functions that add error reporting to the base tree: a failure must show both in
 * the return value and as a record in the queue passed in. Each test drains the queue to see
 * exactly which records its calls left. The trees hold pointers to the Items on the test's stack,
 * and lookups are compared by address.
 */
#include "lib/dbc/messages/dbctree.h"

#include <gtest/gtest.h>

#include "tests/support/queue_records.h"
#include "tests/tree/tree_checks.h"

namespace {

using ks::test::CompareItems;
using ks::test::DrainQueue;
using ks::test::Item;
using ks::test::ScopedQueue;

TEST(DbcTree, InsertReportsRefusedEqualElementAsNoMemory) {
    ScopedQueue queue;
    KSTREE tree = DBCCreateTreeS(queue, nullptr, 0, nullptr, CompareItems);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->private_, 1);
    KSHANDLE cursor = DBCOpenTreeS(queue, tree);
    ASSERT_NE(cursor, nullptr);
    Item a{1, 0}, b{2, 1}, equal{1, 2};
    EXPECT_EQ(DBCInsertTreeS(queue, tree, &a), DBC_SUCCESS);
    EXPECT_EQ(DBCInsertTreeS(queue, tree, &b), DBC_SUCCESS);
    EXPECT_TRUE(DrainQueue(queue).empty());

    // `equal` has the value of `a` under another id, so CompareItems returns 0 and this tree,
    // created with flags 0, refuses it.
    EXPECT_EQ(DBCInsertTreeS(queue, tree, &equal), DBC_ERROR);
    auto records = DrainQueue(queue);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HY001");
    EXPECT_EQ(records[0].code, DBC_ERROR);
    EXPECT_EQ(ks_trsetpos(cursor, KS_TR_SEARCH_FIRST, &equal), &a) << "the tree is unchanged";
    EXPECT_EQ(ks_trsetpos(cursor, KS_TR_NEXT, nullptr), &b);
    EXPECT_EQ(ks_trsetpos(cursor, KS_TR_NEXT, nullptr), nullptr);
    DBCCloseTreeS(cursor);
    DBCDestroyTreeS(tree);
}

TEST(DbcTree, FailuresOfTheBaseLayerAreReported) {
    ScopedQueue queue;
    Item a{1, 0};
    EXPECT_EQ(DBCOpenTreeS(queue, nullptr), nullptr);
    EXPECT_EQ(DBCInsertTreeS(queue, nullptr, &a), DBC_ERROR);
    // The failed open and the failed insert both come before this drain, and together they may
    // leave only one record.
    auto records = DrainQueue(queue);
    ASSERT_EQ(records.size(), 1u) << "out of memory is reported once";
    EXPECT_EQ(records[0].state, "HY001");
    DBCCloseTreeS(nullptr);
    DBCDestroyTreeS(nullptr);
}

}  // namespace
