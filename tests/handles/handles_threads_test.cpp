// The handle registry used from several threads at once: every thread gets
// the same identifier for the same name, its handles are never handed to
// another thread, and their data blocks stay as it wrote them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/handles/handles_support.h"
#include "tests/support/queue_records.h"

namespace {

using ks::test::Handle;
using ks::test::Number;

constexpr int kThreads = 4;
constexpr int kRounds = 300;
constexpr std::size_t kBlockSize = 24;

struct Live {
    DBCHANDLE handle;
    void* block;
};

// The pattern a thread writes into a block: the handle number, then a
// byte of its own.
void Stamp(void* block, std::intptr_t number, unsigned char mark) {
    std::memcpy(block, &number, sizeof number);
    std::memset(static_cast<char*>(block) + sizeof number, mark, kBlockSize - sizeof number);
}

bool Stamped(const void* block, std::intptr_t number, unsigned char mark) {
    std::intptr_t stored = 0;
    std::memcpy(&stored, block, sizeof stored);
    const auto* rest = static_cast<const unsigned char*>(block) + sizeof stored;
    return stored == number &&
           std::all_of(rest, rest + kBlockSize - sizeof stored, [&](auto b) { return b == mark; });
}

// One thread's work; false at the first thing that is not as it must be.
bool Churn(int index, int& shared_id) {
    ks::test::ScopedQueue queue;
    shared_id = DBCGetProcessHandleIdS(queue, "ThreadsShared");
    const int own = DBCGetProcessHandleIdS(queue, ("Threads" + std::to_string(index)).c_str());
    const auto mark = static_cast<unsigned char>(0x40 + index);
    if (shared_id == 0 || own == 0 || own == shared_id) {
        return false;
    }
    std::mt19937 random(index);
    std::vector<Live> live;
    bool ok = true;
    for (int round = 0; ok && round < kRounds; ++round) {
        if (live.size() >= 6 || (!live.empty() && random() % 2 == 0)) {
            auto it = live.begin() + random() % live.size();
            ok = DBCGetProcessHandleDataS(queue, it->handle, own) == it->block &&
                 Stamped(it->block, Number(it->handle), mark) &&
                 DBCGetProcessHandleDataS(queue, it->handle, shared_id) == nullptr;
            DBCFreeProcessHandleS(queue, it->handle, own);
            live.erase(it);
        } else {
            DBCHANDLE handle = DBCAllocProcessHandleS(queue, own, kBlockSize);
            void* block = DBCGetProcessHandleDataS(queue, handle, own);
            ok = handle != nullptr && block != nullptr;
            if (ok) {
                Stamp(block, Number(handle), mark);
                live.push_back({handle, block});
            }
        }
        if (ok && round % 16 == 0) {
            // Only this thread changes the handles of its identifier, so a
            // walk over them finds exactly the ones it holds.
            std::vector<std::intptr_t> walked, held;
            for (DBCHANDLE h = DBCGetProcessNextHandleS(queue, nullptr, own); h != nullptr;
                 h = DBCGetProcessNextHandleS(queue, Handle(Number(h) + 1), own)) {
                walked.push_back(Number(h));
            }
            for (const Live& l : live) {
                held.push_back(Number(l.handle));
            }
            std::sort(held.begin(), held.end());
            ok = walked == held;
        }
    }
    for (const Live& l : live) {
        DBCFreeProcessHandleS(queue, l.handle, own);
    }
    return ok && DBCGetProcessNextHandleS(queue, nullptr, own) == nullptr &&
           ks::test::DrainQueue(queue).empty();
}

// Starts every thread at once; true when each did its work without fault
// and all got one identifier for the shared name.
bool RunThreads() {
    bool ok[kThreads] = {};
    int shared[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] { ok[t] = Churn(t, shared[t]); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) &&
           std::all_of(std::begin(shared), std::end(shared),
                       [&](int id) { return id == shared[0]; });
}

TEST(HandleRegistryThreads, ConcurrentAllocationAndReleaseKeepHandlesApart) {
    EXPECT_TRUE(RunThreads());
}

TEST(HandleRegistryThreadsDeathTest, ThreadsSettingUpTheRegistryTogetherShareOne) {
    // In a process of its own, so that the threads race for the first use.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(RunThreads() ? 0 : 1), testing::ExitedWithCode(0), "");
}

}  // namespace
