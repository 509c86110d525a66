// The per-process handle registry: identifiers by name, numbered handles
// tagged with an identifier, each with its data block. Every test frees
// the handles it allocates, so each starts from an empty handle table.
#include "lib/dbc/config/handles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/handles/handles_support.h"
#include "tests/support/queue_records.h"

namespace {

using ks::test::DrainQueue;
using ks::test::Handle;
using ks::test::Number;
using ks::test::ScopedQueue;

// Exercises the registry from name to identifier, from identifier to numbered handle, and from
// handle to data block, and checks that only the expected messages reach the queue. Identifiers
// last for the life of the process, so the tests use names of their own and compare numbers
// relative to the first one they get. Handle numbers are compared exactly, which works only while
// no earlier test has left a handle allocated. The last test needs a registry nobody has used and
// therefore runs in a separate process.
TEST(HandleRegistry, EqualNamesShareOneIdentifierAndNewNamesCountOn) {
    ScopedQueue queue;
    const int cisam = DBCGetProcessHandleIdS(queue, "IdTestCisamHandle");
    ASSERT_GT(cisam, 0);
    EXPECT_EQ(DBCGetProcessHandleIdS(queue, "IdTestCisamHandle"), cisam);
    EXPECT_EQ(DBCGetProcessHandleIdS(queue, "IdTestCisamHandle   "), cisam)
        << "trailing blanks do not count";
    EXPECT_EQ(DBCGetProcessHandleIdS(queue, "IdTestDisamHandle"), cisam + 1);
    EXPECT_EQ(DBCGetProcessHandleIdS(queue, "idtestcisamhandle"), cisam + 2)
        << "names are case-sensitive";
    // Asking again after a later name was added still gives the old number.
    EXPECT_EQ(DBCGetProcessHandleIdS(queue, "IdTestDisamHandle"), cisam + 1);
    EXPECT_EQ(DBCGetProcessHandleIdS(queue, ""), 0);
    EXPECT_EQ(DBCGetProcessHandleIdS(queue, "   "), 0);
    EXPECT_EQ(DBCGetProcessHandleIdS(queue, nullptr), 0);
    EXPECT_EQ(DBCGetProcessHandleIdS(queue, "IdTestMbp1KHandle"), cisam + 3)
        << "refused names take no number";
    EXPECT_TRUE(DrainQueue(queue).empty());
}

// Names compare byte for byte: no collation merges "ß" with "ss", nor skips
// a soft hyphen.
TEST(HandleRegistry, NamesDifferingOnlyForCollationAreDifferentIdentifiers) {
    ScopedQueue queue;
    const int plain = DBCGetProcessHandleIdS(queue, "CollateTestStrasse");
    ASSERT_GT(plain, 0);
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // would be read as part of it.
    EXPECT_EQ(DBCGetProcessHandleIdS(queue,
                                     "CollateTestStra\xDF"
                                     "e"),
              plain + 1);
    EXPECT_EQ(DBCGetProcessHandleIdS(queue,
                                     "CollateTestStras\xAD"
                                     "se"),
              plain + 2);
    EXPECT_EQ(DBCGetProcessHandleIdS(queue, "CollateTestStrasse"), plain);
}

TEST(HandleRegistry, TheLowestFreeNumberIsReused) {
    ScopedQueue queue;
    const int id = DBCGetProcessHandleIdS(queue, "ReuseTest");
    DBCHANDLE h1 = DBCAllocProcessHandleS(queue, id, 8);
    DBCHANDLE h2 = DBCAllocProcessHandleS(queue, id, 8);
    DBCHANDLE h3 = DBCAllocProcessHandleS(queue, id, 8);
    EXPECT_EQ(Number(h1), 1);
    EXPECT_EQ(Number(h2), 2);
    EXPECT_EQ(Number(h3), 3);
    EXPECT_EQ(DBCFreeProcessHandleS(queue, h2, id), DBC_SUCCESS);
    // Numbers 1 and 3 are in use, so the gap at 2 is filled first, and the next allocation goes
    // past the end to 4.
    EXPECT_EQ(Number(DBCAllocProcessHandleS(queue, id, 8)), 2);
    EXPECT_EQ(Number(DBCAllocProcessHandleS(queue, id, 8)), 4);
    // 3 is freed before 1, yet 1 is handed out first below: the lowest number wins, not the one
    // free the longest.
    DBCFreeProcessHandleS(queue, h3, id);
    DBCFreeProcessHandleS(queue, h1, id);
    EXPECT_EQ(Number(DBCAllocProcessHandleS(queue, id, 8)), 1);
    EXPECT_EQ(Number(DBCAllocProcessHandleS(queue, id, 8)), 3);
    // Frees by number, since the handles allocated inside the checks were not kept. Exactly 1 to 4
    // are in use here.
    for (int n = 1; n <= 4; ++n) {
        DBCFreeProcessHandleS(queue, Handle(n), id);
    }
    EXPECT_EQ(DBCGetProcessNextHandleS(queue, nullptr, id), nullptr) << "all freed";
    EXPECT_TRUE(DrainQueue(queue).empty());
}

TEST(HandleRegistry, AHandleIsFoundOnlyWithItsOwnIdentifier) {
    ScopedQueue queue;
    const int files = DBCGetProcessHandleIdS(queue, "OwnerTestFiles");
    const int catalogs = DBCGetProcessHandleIdS(queue, "OwnerTestCatalogs");
    DBCHANDLE handle = DBCAllocProcessHandleS(queue, files, 32);
    ASSERT_NE(handle, nullptr);
    auto* block = static_cast<char*>(DBCGetProcessHandleDataS(queue, handle, files));
    ASSERT_NE(block, nullptr);
    // A known pattern, so that the check after the refused frees can tell whether the block was
    // touched.
    std::memset(block, 'F', 32);
    EXPECT_EQ(DBCGetProcessHandleDataS(queue, handle, catalogs), nullptr);
    EXPECT_EQ(DBCGetProcessHandleDataS(queue, handle, 0), nullptr);

    // Freeing under the wrong identifier, or a number never given out,
    // leaves everything as it is and reports nothing.
    EXPECT_EQ(DBCFreeProcessHandleS(queue, handle, catalogs), DBC_SUCCESS);
    EXPECT_EQ(DBCFreeProcessHandleS(queue, Handle(0), files), DBC_SUCCESS);
    EXPECT_EQ(DBCFreeProcessHandleS(queue, Handle(9999), files), DBC_SUCCESS);
    EXPECT_EQ(DBCFreeProcessHandleS(queue, Handle(-1), files), DBC_SUCCESS);
    // The same address and the same 32 bytes show that none of the four frees above released or
    // moved the block.
    EXPECT_EQ(DBCGetProcessHandleDataS(queue, handle, files), block);
    EXPECT_EQ(std::string(block, 32), std::string(32, 'F'));

    EXPECT_EQ(DBCFreeProcessHandleS(queue, handle, files), DBC_SUCCESS);
    EXPECT_EQ(DBCGetProcessHandleDataS(queue, handle, files), nullptr);
    EXPECT_EQ(DBCFreeProcessHandleS(queue, handle, files), DBC_SUCCESS) << "a second free";
    EXPECT_EQ(DBCAllocProcessHandleS(queue, 0, 8), nullptr) << "identifier 0 is none";
    EXPECT_TRUE(DrainQueue(queue).empty());
}

TEST(HandleRegistry, NextHandleWalksTheHandlesOfOneIdentifier) {
    ScopedQueue queue;
    const int a = DBCGetProcessHandleIdS(queue, "WalkTestA");
    const int b = DBCGetProcessHandleIdS(queue, "WalkTestB");
    DBCHANDLE h1 = DBCAllocProcessHandleS(queue, a, 4);
    DBCHANDLE h2 = DBCAllocProcessHandleS(queue, b, 4);
    DBCHANDLE h3 = DBCAllocProcessHandleS(queue, a, 4);
    ASSERT_EQ(Number(h3), 3);
    // The search includes the starting number itself: from 1 finds 1, while from 2 passes over 2,
    // which belongs to the other identifier, and finds 3. A negative start acts like the
    // beginning, and a next of 0 stands for a null handle, meaning no more.
    struct Case {
        std::intptr_t from;
        int id;
        std::intptr_t next;
    } cases[] = {
        {0, a, 1}, {1, a, 1},  {2, a, 3}, {4, a, 0},          {0, b, 2},
        {3, b, 0}, {-5, a, 1}, {0, 0, 0}, {INTPTR_MAX, a, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " id " << c.id);
        EXPECT_EQ(Number(DBCGetProcessNextHandleS(queue, Handle(c.from), c.id)), c.next);
    }
    // Walking on with the result plus one visits each handle once.
    std::vector<std::intptr_t> walked;
    // The plus one is what moves the walk on. Passing the result back unchanged would return the
    // same handle forever.
    for (DBCHANDLE h = DBCGetProcessNextHandleS(queue, nullptr, a); h != nullptr;
         h = DBCGetProcessNextHandleS(queue, Handle(Number(h) + 1), a)) {
        walked.push_back(Number(h));
    }
    EXPECT_EQ(walked, (std::vector<std::intptr_t>{1, 3}));
    // Each handle goes back under the identifier it was allocated with. A mismatched free is
    // silently ignored and would leave the handle in the table for the next test.
    for (auto [h, id] : {std::pair{h1, a}, std::pair{h2, b}, std::pair{h3, a}}) {
        DBCFreeProcessHandleS(queue, h, id);
    }
}

TEST(HandleRegistry, AFailedAllocationFreesItsRecordAndReportsNoMemory) {
    ScopedQueue queue;
    const int id = DBCGetProcessHandleIdS(queue, "HugeTest");
    // No block of SIZE_MAX bytes can be had, so this reaches the failure path without exhausting
    // memory.
    EXPECT_EQ(DBCAllocProcessHandleS(queue, id, SIZE_MAX), nullptr);
    auto records = DrainQueue(queue);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].state, "HY001");
    ScopedQueue clean;
    // A slot lost to the failed attempt would make this number 2. It also shows that a size of 0
    // still yields a handle.
    EXPECT_EQ(Number(DBCAllocProcessHandleS(clean, id, 0)), 1) << "the slot stayed free";
    DBCFreeProcessHandleS(clean, Handle(1), id);
}

// Runs in a process of its own, so that the registry has never been set up.
void FirstUseWithAnErrorInTheQueue() {
    ScopedQueue failed;
    // The error must be in the queue before the first registry call, as that is the state under
    // test.
    DBCRegisterMsgS(failed, "S1000", 0, DBC_ERROR, "earlier error");
    bool ok = DBCGetProcessHandleIdS(failed, "CisamHandle") == 0 &&
              DBCAllocProcessHandleS(failed, 1, 8) == nullptr &&
              DBCGetProcessHandleDataS(failed, Handle(1), 1) == nullptr;
    ok = ok && DrainQueue(failed).size() == 1;  // nothing but the earlier error

    // The failed calls set nothing up and registered nothing: with a clean
    // queue the first name gets number 1.
    ScopedQueue clean;
    // Had the refused "CisamHandle" been recorded, this name would get 2. Instead it gets 1, and
    // "CisamHandle" gets 2 when asked for again below.
    ok = ok && DBCGetProcessHandleIdS(clean, "DisamHandle") == 1;
    // Once set up, a queue holding an error no longer matters.
    DBCRegisterMsgS(failed, "S1000", 0, DBC_ERROR, "another error");
    ok = ok && DBCGetProcessHandleIdS(failed, "CisamHandle") == 2;
    // The exit code is how the result reaches the test that started this process.
    std::exit(ok ? 0 : 1);
}

TEST(HandleRegistryDeathTest, AnErrorInTheQueueBeforeFirstUseSetsNothingUp) {
    // The threadsafe style starts the test program anew and runs it up to this death test alone,
    // so registry state left by the tests before it is not carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FirstUseWithAnErrorInTheQueue(), testing::ExitedWithCode(0), "");
}

}  // namespace
