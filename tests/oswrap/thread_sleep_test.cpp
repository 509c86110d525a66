// Thread start and sleeping in seconds.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "lib/base/platform/threads/oswrap.h"

namespace {

// Carries the argument into the thread and the result back out. It lives on the stack of the test,
// which waits on the future before it reads the result.
struct Start {
    std::promise<int> done;
    int value;
};

void Double(void* argument) {
    auto* start = static_cast<Start*>(argument);
    start->done.set_value(start->value * 2);
}

// Uses about `depth` times 64 KiB of stack.
int DeepStack(int depth) {
    // Volatile accesses may not be optimised away, so each level really occupies its 64 KiB.
    volatile char frame[64 * 1024];
    frame[0] = static_cast<char>(depth);
    frame[sizeof frame - 1] = 1;
    // Each level adds 1 and the deepest returns 0, so the result equals the depth. Adding after
    // the call also keeps the recursion from becoming a loop.
    return depth == 0 ? frame[0] : DeepStack(depth - 1) + frame[sizeof frame - 1];
}

void RunDeep(void* argument) {
    auto* start = static_cast<Start*>(argument);
    start->done.set_value(DeepStack(start->value));
}

TEST(BeginThread, RunsTheFunctionWithItsArgument) {
    Start start{{}, 21};
    auto result = start.done.get_future();
    EXPECT_NE(ks_beginthread(Double, 0, &start), KS_BEGINTHREAD_FAILED);
    // The limit makes a thread that never runs fail the test instead of blocking it.
    ASSERT_EQ(result.wait_for(std::chrono::minutes(1)), std::future_status::ready);
    EXPECT_EQ(result.get(), 42);
}

TEST(BeginThread, TheThreadGetsTheStackAskedFor) {
    // 6 MiB of frames: more than a default thread stack holds on Windows.
    Start start{{}, 96};
    auto result = start.done.get_future();
    // 16 MiB leaves ample room above the 96 * 64 KiB = 6 MiB that the recursion needs.
    EXPECT_NE(ks_beginthread(RunDeep, 16u << 20, &start), KS_BEGINTHREAD_FAILED);
    ASSERT_EQ(result.wait_for(std::chrono::minutes(1)), std::future_status::ready);
    EXPECT_EQ(result.get(), 96);
}

TEST(BeginThread, WithoutAFunctionNothingStarts) {
    EXPECT_EQ(ks_beginthread(nullptr, 0, nullptr), KS_BEGINTHREAD_FAILED);
}

// Zero and negative counts succeed as well. The steady clock is used because changes to the system
// time do not affect it.
TEST(Sleep, CountsInSeconds) {
    EXPECT_EQ(ks_sleep(0), 0);
    EXPECT_EQ(ks_sleep(-1), 0);
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(ks_sleep(1), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
}

}  // namespace
