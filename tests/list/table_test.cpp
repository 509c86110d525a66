/*
 * Checks a table of pointers numbered from 1, which keeps its entries in areas of a fixed size
 * held in a list. Storing creates the areas up to the position, while reading creates none and
 * gives null for an empty or missing entry. The DBC calls add moving, inserting and deleting of
 * entries, and report failures to a message queue.
 */
#include "lib/base/containers/table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/dbc/messages/dbctable.h"
#include "tests/list/letters.h"
#include "tests/support/queue_records.h"

namespace {

using ks::test::Letter;
using ks::test::Name;

// Entries 1..n of the table as letters, '-' for null.
std::string Entries(KSTABLE table, int n) {
    std::string text;
    for (int pos = 1; pos <= n; ++pos) {
        text += Name(ks_tbget(table, pos));
    }
    return text;
}

// `count` is the number of entries in one area, not a limit on the table. With the default of 3,
// "ABCDE" spans two areas, so shifting entries also crosses an area boundary.
KSTABLE MakeTable(const std::string& letters, int count = 3) {
    KSTABLE table = ks_tbcreate(nullptr, count);
    for (int pos = 1; pos <= static_cast<int>(letters.size()); ++pos) {
        ks_tbput(table, pos, Letter(letters[pos - 1]));
    }
    return table;
}

TEST(Table, StoringCreatesZeroFilledAreasUpToThePosition) {
    KSTABLE table = ks_tbcreate(nullptr, 10);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(ks_tbput(table, 25, Letter('X')), -1);
    // Position 25 with ten entries to an area needs three areas, covering 1 to 30; the two before
    // it are created as well.
    EXPECT_EQ(ks_lscount(table->areas), 3);
    EXPECT_EQ(Entries(table, 30), std::string(24, '-') + "X-----");
    EXPECT_EQ(ks_tbget(table, 21), nullptr);
    EXPECT_EQ(table->first, table->areas->first->element);
    ks_tbdestroy(table);
}

// Reading never allocates: a large or foreign number costs nothing.
TEST(Table, ReadingBeyondTheAreasCreatesNone) {
    KSTABLE table = ks_tbcreate(nullptr, 10);
    EXPECT_EQ(ks_tbget(table, 5), nullptr);
    EXPECT_EQ(ks_lscount(table->areas), 0);
    EXPECT_EQ(table->first, nullptr);
    ks_tbput(table, 3, Letter('A'));
    // 11 is the first position behind the single area of ten.
    for (int pos : {11, 1000, 2000000000}) {
        EXPECT_EQ(ks_tbget(table, pos), nullptr) << pos;
    }
    EXPECT_EQ(ks_lscount(table->areas), 1);
    EXPECT_EQ(Name(ks_tbget(table, 3)), 'A');
    ks_tbdestroy(table);
}

// Every slot holds a whole pointer: filling several areas of the table and
// blocks of the same heap around them leaves every value in place.
TEST(Table, EverySlotHoldsAPointer) {
    KSHEAP heap = ks_hpcreate(256);
    KSTABLE table = ks_tbcreate(heap, 7);
    std::vector<void*> neighbours;
    std::vector<int> values(40);
    for (int pos = 1; pos <= 40; ++pos) {
        ASSERT_EQ(ks_tbput(table, pos, &values[pos - 1]), -1);
        auto* filler = static_cast<unsigned char*>(ks_hpalloc(heap, 24));
        // The blocks lie in the same heap as the areas. If an area were too small for seven whole
        // pointers, this pattern could overwrite its last slots, and the second loop would read
        // back wrong values.
        std::fill(filler, filler + 24, 0xEE);
        neighbours.push_back(filler);
    }
    for (int pos = 1; pos <= 40; ++pos) {
        EXPECT_EQ(ks_tbget(table, pos), &values[pos - 1]) << pos;
    }
    EXPECT_EQ(ks_tbdestroy(table), -1);
    ks_hpdestroy(heap);
}

TEST(Table, InvalidArgumentsAreRefused) {
    EXPECT_EQ(ks_tbcreate(nullptr, 0), nullptr);
    EXPECT_EQ(ks_tbcreate(nullptr, -5), nullptr);
    KSTABLE table = ks_tbcreate(nullptr, 4);
    EXPECT_EQ(ks_tbput(table, 0, Letter('A')), 0);
    EXPECT_EQ(ks_tbput(table, -1, Letter('A')), 0);
    EXPECT_EQ(ks_tbget(table, 0), nullptr);
    EXPECT_EQ(ks_tbput(nullptr, 1, Letter('A')), 0);
    EXPECT_EQ(ks_tbget(nullptr, 1), nullptr);
    EXPECT_EQ(ks_tbdestroy(nullptr), 0);
    EXPECT_NE(ks_tbdestroy(table), 0);
}

// A move puts the entry in front of the one at the target: 2 to 5 in "ABCDE" gives "ACDBE", and 1
// to 2 changes nothing. Insertion pushes the entry at `max` out, so "ABC" with max 3 becomes
// "AXB". Deletion closes the gap but leaves the last entry standing, so "AXBC" becomes "ABCC".
// Positions outside 1 to max change nothing and still give DBC_SUCCESS.
TEST(DbcTable, MoveInsertAndDeleteShiftTheEntries) {
    enum Op { kMove, kInsert, kDelete };
    struct Case {
        std::string before;
        Op op;
        int max, a, b;  // move: source, target; insert, delete: target
        std::string after;
    } cases[] = {
        {"ABCDE", kMove, 5, 2, 5, "ACDBE"}, {"ABCDE", kMove, 5, 5, 2, "AEBCD"},
        {"ABCDE", kMove, 5, 1, 2, "ABCDE"}, {"ABCDE", kMove, 5, 4, 1, "DABCE"},
        {"ABCDE", kMove, 5, 3, 3, "ABCDE"}, {"ABCDE", kMove, 5, 0, 3, "ABCDE"},
        {"ABCDE", kMove, 5, 2, 6, "ABCDE"}, {"ABC", kInsert, 4, 2, 0, "AXBC"},
        {"ABC", kInsert, 4, 1, 0, "XABC"},  {"ABC", kInsert, 3, 2, 0, "AXB"},
        {"ABC", kInsert, 4, 0, 0, "ABC-"},  {"AXBC", kDelete, 4, 2, 0, "ABCC"},
        {"AXBC", kDelete, 4, 4, 0, "AXBC"}, {"AXBC", kDelete, 4, 5, 0, "AXBC"},
        {"AXBC", kDelete, 4, 0, 0, "AXBC"},
    };
    for (const Case& c : cases) {
        // A new queue for each case, since these operations answer with the queue's code and an
        // earlier error would show up in later results.
        ks::test::ScopedQueue queue;
        KSTABLE table = MakeTable(c.before);
        DBCRETURN result = DBC_SUCCESS;
        switch (c.op) {
            case kMove:
                result = DBCMoveTableElementS(queue, table, c.max, c.a, c.b);
                break;
            case kInsert:
                result = DBCInsertTableElementS(queue, table, c.max, c.a, Letter('X'));
                break;
            case kDelete:
                result = DBCDeleteTableElementS(queue, table, c.max, c.a);
                break;
        }
        EXPECT_EQ(result, DBC_SUCCESS);
        EXPECT_EQ(Entries(table, static_cast<int>(c.after.size())), c.after)
            << c.before << " op " << c.op << " " << c.a << "," << c.b;
        ks_tbdestroy(table);
    }
}

TEST(DbcTable, FailuresAreReportedAsNoMemory) {
    ks::test::ScopedQueue queue;
    EXPECT_EQ(DBCCreateTableS(queue, nullptr, 0), nullptr);
    KSTABLE table = DBCCreateTableS(queue, nullptr, 4);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(DBCPutTableS(queue, table, 6, Letter('A')), DBC_SUCCESS);
    EXPECT_EQ(DBCPutTableS(queue, table, 0, Letter('A')), DBC_ERROR);
    auto records = ks::test::DrainQueue(queue);
    // Both the refused creation and the store at position 0 failed, but they share one record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HY001");
    // Draining the records does not reset the code, so the valid deletion below still answers
    // DBC_ERROR.
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_ERROR);
    // The shifting operations answer with the queue's code.
    EXPECT_EQ(DBCDeleteTableElementS(queue, table, 6, 1), DBC_ERROR);
    DBCDestroyTableS(table);
}

}  // namespace
