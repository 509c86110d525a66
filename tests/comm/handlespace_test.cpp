// Handle spaces: numbering, reuse of the lowest free number, the 500-entry
// limit, the messages of every operation and module, use after the last detach.
#include "lib/comm/handlespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "lib/comm/detsrv.h"
#include "lib/comm/inet.h"
#include "lib/comm/local.h"
#include "tests/comm/comm_support.h"

namespace {

using ks::comm::HS_SHMSPACE;
using ks::test::ScopedQueue;
using ks::test::Texts;

// CheckHandle compares `type` with the type asked for. `payload` is the tests' own mark, by which
// they recognise an entry.
struct TestData {
    std::uint8_t type = 0;
    std::uint16_t parent = 0;
    int payload = 0;
};

TEST(HandleSpace, NumbersStartAtOneAndTheLowestFreeIsReused) {
    ScopedQueue queue;
    HS_SHMSPACE<TestData> space;
    // A space must be attached before its first use; without a user, operations report "Invalid
    // function sequence".
    HandleAttach(space);
    for (int expected = 1; expected <= 5; ++expected) {
        EXPECT_EQ(HandleAlloc(queue, space), expected);
    }
    // Marks entry 3 before it is freed, so that the 0 read after the number is taken again proves
    // that the entry was cleared.
    HandlePointer(queue, space, 3)->payload = 7;
    HandleFree(queue, space, 3);
    // A free number within the range gives a null pointer without a message; the empty queue
    // checked at the end depends on that.
    EXPECT_EQ(HandlePointer(queue, space, 3), nullptr);
    EXPECT_EQ(HandleAlloc(queue, space), 3);
    EXPECT_EQ(HandlePointer(queue, space, 3)->payload, 0) << "a taken entry starts cleared";
    // With 1 to 5 taken again, the next number is 6.
    EXPECT_EQ(HandleAlloc(queue, space), 6);
    EXPECT_TRUE(Texts(queue).empty());
    HandleDetach(queue, space);
}

TEST(HandleSpace, The501stHandleIsRefused) {
    ScopedQueue queue;
    HS_SHMSPACE<TestData> space;
    HandleAttach(space);
    for (int n = 1; n <= ks::comm::kHandleCount; ++n) {
        ASSERT_EQ(HandleAlloc(queue, space), n);
    }
    EXPECT_EQ(HandleAlloc(queue, space), 0);
    EXPECT_EQ(Texts(queue), std::vector<std::string>{"No more free handles available"});
    HandleDetach(queue, space);
}

TEST(HandleSpace, EveryOperationReportsInvalidNumbersAndTypes) {
    ScopedQueue queue;
    HS_SHMSPACE<TestData> space;
    HandleAttach(space);
    for (int n = 1; n <= ks::comm::kHandleCount; ++n) {
        // Each entry carries its own number as payload, so a lookup that returns a neighbouring
        // entry is noticed.
        ASSERT_EQ(HandleAlloc(queue, space, TestData{3, 0, n}), n);
    }
    // The full space now has two exceptions: 7 is free, and 9 is taken but has type 1 where the
    // others have type 3.
    HandleFree(queue, space, 7);
    HandlePointer(queue, space, 9)->type = 1;
    struct Case {
        int number;
        const char* pointer_message;  // of HandlePointer and HandleFree
        const char* check_message;    // of CheckHandle for type 3
    };
    // A null message means that the call reports nothing. Number 7 shows the difference between
    // the columns: HandlePointer returns null silently for a free entry, while CheckHandle calls
    // it an invalid handle.
    const Case cases[] = {
        {0, "Invalid handle", "Invalid handle"},
        {1, nullptr, nullptr},
        {500, nullptr, nullptr},
        {501, "Invalid handle", "Invalid handle"},
        {-1, "Invalid handle", "Invalid handle"},
        {7, nullptr, "Invalid handle"},
        {9, nullptr, "Invalid handle type"},
    };
    auto expected = [](const char* message) {
        return message == nullptr ? std::vector<std::string>{} : std::vector<std::string>{message};
    };
    for (const Case& c : cases) {
        // Texts empties the queue, so reading it after each call keeps the messages of
        // CheckHandle, HandlePointer and HandleFree apart.
        TestData* found = CheckHandle(queue, space, c.number, 3);
        EXPECT_EQ(Texts(queue), expected(c.check_message)) << c.number;
        if (c.check_message == nullptr) {
            ASSERT_NE(found, nullptr) << c.number;
            EXPECT_EQ(found->payload, c.number);
        } else {
            EXPECT_EQ(found, nullptr) << c.number;
        }
        const bool taken = HandlePointer(queue, space, c.number) != nullptr;
        // HandlePointer does not look at the type, so 9 is found although CheckHandle has just
        // refused it.
        EXPECT_EQ(taken, c.number == 9 || c.check_message == nullptr) << c.number;
        EXPECT_EQ(Texts(queue), expected(c.pointer_message)) << c.number;
        // HandleFree is tried only with numbers outside the range. Freeing a taken one would spoil
        // the check below that 7 is the single free number.
        if (c.pointer_message != nullptr) {
            HandleFree(queue, space, c.number);
            EXPECT_EQ(Texts(queue), expected(c.pointer_message)) << c.number;
        }
    }
    EXPECT_EQ(HandleAlloc(queue, space), 7) << "the freed number comes back first";
    EXPECT_EQ(HandleAlloc(queue, space), 0);
    EXPECT_EQ(Texts(queue), std::vector<std::string>{"No more free handles available"});
    HandleDetach(queue, space);
}

// Every protocol module keeps a space of its own with the same rules.
TEST(HandleSpace, TheProtocolModulesCheckTheirHandles) {
    struct Module {
        const char* name;
        const ks::comm::ProtocolModule& ops;
    };
    for (const Module& module :
         {Module{"Local", ks::comm::kLocalModule}, Module{"TCP", ks::comm::kInetModule},
          Module{"DetachedServer", ks::comm::kDetsrvModule}}) {
        SCOPED_TRACE(module.name);
        ScopedQueue queue;
        DBCHANDLE env = module.ops.AllocEnv(queue);
        ASSERT_NE(env, nullptr);
        // Allocated between two others, so that after the free there is a gap with a higher handle
        // still taken.
        DBCHANDLE freed = module.ops.AllocEnv(queue);
        DBCHANDLE higher = module.ops.AllocEnv(queue);
        module.ops.FreeEnv(queue, freed);
        struct Case {
            DBCHANDLE handle;
            const char* message;
        };
        const char payload[] = "x";
        // The last case is a live handle of the wrong kind: an environment where Disconnect, Send
        // and Stop need a connection or a listener. The three calls leave one message each, hence
        // three equal texts.
        for (const Case& c : {Case{ks::comm::ToHandle(0), "Invalid handle"},
                              Case{ks::comm::ToHandle(501), "Invalid handle"},
                              Case{freed, "Invalid handle"}, Case{env, "Invalid handle type"}}) {
            EXPECT_EQ(module.ops.Disconnect(queue, c.handle), -1);
            EXPECT_EQ(module.ops.Send(queue, c.handle, payload, 1), -1);
            EXPECT_EQ(module.ops.Stop(queue, c.handle), -1);
            EXPECT_EQ(Texts(queue), std::vector<std::string>(3, c.message))
                << ks::comm::ToNumber(c.handle);
        }
        EXPECT_EQ(module.ops.AllocEnv(queue), freed) << "the lowest free number first";
        EXPECT_TRUE(Texts(queue).empty());
        std::vector<DBCHANDLE> taken = {env, freed, higher};
        // The bound lets the loop try once more when 500 handles are held, so a correct space
        // refuses and leaves its message. Were a 501st handle granted, the loop would end and the
        // size check below would fail.
        while (taken.size() <= static_cast<std::size_t>(ks::comm::kHandleCount)) {
            DBCHANDLE next = module.ops.AllocEnv(queue);
            if (next == nullptr) {
                break;
            }
            taken.push_back(next);
        }
        EXPECT_LE(taken.size(), static_cast<std::size_t>(ks::comm::kHandleCount));
        EXPECT_EQ(Texts(queue), std::vector<std::string>{"No more free handles available"});
        // Gives back every handle taken here, including the first three, so that the module's
        // space is not left full for later users.
        for (DBCHANDLE handle : taken) {
            EXPECT_EQ(module.ops.FreeEnv(queue, handle), 0);
        }
        EXPECT_TRUE(Texts(queue).empty());
    }
}

TEST(HandleSpace, UseAfterTheLastDetachIsAnInvalidSequence) {
    ScopedQueue queue;
    HS_SHMSPACE<TestData> space;
    // Two attaches count as two users: the first detach keeps the entries, the second ends the
    // space.
    HandleAttach(space);
    HandleAttach(space);
    const int number = HandleAlloc(queue, space);
    HandleDetach(queue, space);
    EXPECT_NE(HandlePointer(queue, space, number), nullptr) << "one user is left";
    HandleDetach(queue, space);
    EXPECT_EQ(HandlePointer(queue, space, number), nullptr);
    EXPECT_EQ(HandleAlloc(queue, space), 0);
    HandleFree(queue, space, number);
    HandleDetach(queue, space);
    // One message each from HandlePointer, HandleAlloc, HandleFree and the surplus HandleDetach.
    EXPECT_EQ(Texts(queue), std::vector<std::string>(4, "Invalid function sequence"));
    HandleAttach(space);
    EXPECT_EQ(HandleAlloc(queue, space), 1) << "a new attach starts empty";
    HandleDetach(queue, space);
}

TEST(HandleSpace, ConcurrentUsersNeverShareANumber) {
    HS_SHMSPACE<TestData> space;
    // This attachment lasts for the whole test. Without it a thread's detach could be the last one
    // and empty the space while other threads still hold numbers.
    HandleAttach(space);
    std::vector<std::thread> threads;
    std::vector<std::vector<int>> taken(8);
    for (std::size_t t = 0; t < taken.size(); ++t) {
        // Each thread writes only to its own vector, and `taken` never changes its size while they
        // run, so the references stay valid and need no lock.
        threads.emplace_back([&space, &mine = taken[t]] {
            for (int round = 0; round < 2000; ++round) {
                HandleAttach(space);
                const int number = HandleAlloc(nullptr, space);
                if (number != 0) {
                    mine.push_back(number);
                    // Even rounds free their number at once and odd rounds keep it, so allocation
                    // meets a changing pattern of gaps.
                    if (round % 2 == 0) {
                        HandleFree(nullptr, space, number);
                        mine.pop_back();
                    }
                }
                HandleDetach(nullptr, space);
                // A thread holds at most 41 numbers, so the eight together hold at most 328 of the
                // 500 and the space does not fill up.
                if (mine.size() > 40) {
                    for (int n : mine) {
                        HandleFree(nullptr, space, n);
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
    // Sorting puts equal numbers side by side, where adjacent_find would find them. With 1000 kept
    // numbers per thread, cleared at every 41st, 16 remain in each list, 128 in all.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    // Every thread has paired its attaches and detaches, which leaves only the attachment made
    // above.
    EXPECT_EQ(space.usage.load(), 1);
    HandleDetach(nullptr, space);
}

}  // namespace
