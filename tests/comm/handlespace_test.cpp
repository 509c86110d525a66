// Handle spaces: numbering, reuse of the lowest free number, the 500-entry
// limit, type checks and use after the last detach.
#include "lib/comm/handlespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "tests/comm/comm_support.h"

namespace {

using ks::comm::HandleSpace;
using ks::test::ScopedQueue;
using ks::test::Texts;

struct TestData {
    std::uint8_t type = 0;
    std::uint16_t parent = 0;
    int payload = 0;
};

TEST(HandleSpace, NumbersStartAtOneAndTheLowestFreeIsReused) {
    ScopedQueue queue;
    HandleSpace<TestData> space;
    space.Attach();
    for (int expected = 1; expected <= 5; ++expected) {
        EXPECT_EQ(space.Alloc(queue), expected);
    }
    space.Pointer(queue, 3)->payload = 7;
    space.Free(queue, 3);
    EXPECT_EQ(space.Pointer(queue, 3), nullptr);
    EXPECT_EQ(space.Alloc(queue), 3);
    EXPECT_EQ(space.Pointer(queue, 3)->payload, 0) << "a taken entry starts cleared";
    EXPECT_EQ(space.Alloc(queue), 6);
    EXPECT_TRUE(Texts(queue).empty());
    space.Detach(queue);
}

TEST(HandleSpace, The501stHandleIsRefused) {
    ScopedQueue queue;
    HandleSpace<TestData> space;
    space.Attach();
    for (int n = 1; n <= ks::comm::kHandleCount; ++n) {
        ASSERT_EQ(space.Alloc(queue), n);
    }
    EXPECT_EQ(space.Alloc(queue), 0);
    EXPECT_EQ(Texts(queue), std::vector<std::string>{"No more free handles available"});
    space.Detach(queue);
}

TEST(HandleSpace, ChecksReportInvalidNumbersAndTypes) {
    ScopedQueue queue;
    HandleSpace<TestData> space;
    space.Attach();
    const int number = space.Alloc(queue);
    space.Pointer(queue, number)->type = 3;
    EXPECT_NE(space.Check(queue, number, 3), nullptr);
    struct Case {
        int number;
        std::uint8_t type;
        const char* message;
    };
    for (const Case& c :
         {Case{0, 3, "Invalid handle"}, Case{501, 3, "Invalid handle"},
          Case{number + 1, 3, "Invalid handle"}, Case{number, 1, "Invalid handle type"}}) {
        EXPECT_EQ(space.Check(queue, c.number, c.type), nullptr) << c.number;
        EXPECT_EQ(Texts(queue), std::vector<std::string>{c.message}) << c.number;
    }
    EXPECT_EQ(space.Pointer(queue, number + 1), nullptr);
    EXPECT_TRUE(Texts(queue).empty()) << "an unoccupied entry is only absent";
    space.Detach(queue);
}

TEST(HandleSpace, UseAfterTheLastDetachIsAnInvalidSequence) {
    ScopedQueue queue;
    HandleSpace<TestData> space;
    space.Attach();
    space.Attach();
    const int number = space.Alloc(queue);
    space.Detach(queue);
    EXPECT_NE(space.Pointer(queue, number), nullptr) << "one user is left";
    space.Detach(queue);
    EXPECT_EQ(space.Pointer(queue, number), nullptr);
    EXPECT_EQ(space.Alloc(queue), 0);
    space.Free(queue, number);
    space.Detach(queue);
    EXPECT_EQ(Texts(queue), std::vector<std::string>(4, "Invalid function sequence"));
    space.Attach();
    EXPECT_EQ(space.Alloc(queue), 1) << "a new attach starts empty";
    space.Detach(queue);
}

TEST(HandleSpace, ConcurrentUsersNeverShareANumber) {
    HandleSpace<TestData> space;
    space.Attach();
    std::vector<std::thread> threads;
    std::vector<std::vector<int>> taken(8);
    for (std::size_t t = 0; t < taken.size(); ++t) {
        threads.emplace_back([&space, &mine = taken[t]] {
            for (int round = 0; round < 2000; ++round) {
                space.Attach();
                const int number = space.Alloc(nullptr);
                if (number != 0) {
                    mine.push_back(number);
                    if (round % 2 == 0) {
                        space.Free(nullptr, number);
                        mine.pop_back();
                    }
                }
                space.Detach(nullptr);
                if (mine.size() > 40) {
                    for (int n : mine) {
                        space.Free(nullptr, n);
                    }
                    mine.clear();
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::vector<int> all;
    for (const auto& mine : taken) {
        all.insert(all.end(), mine.begin(), mine.end());
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(space.usage(), 1);
    space.Detach(nullptr);
}

}  // namespace
