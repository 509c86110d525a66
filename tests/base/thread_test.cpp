#include "lib/base/platform/threads/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "lib/base/platform/threads/sleep.h"

namespace {

using ks::os::StartDetachedThread;
using ks::os::Thread;

constexpr std::size_t kStackSizes[] = {0, 32000, 4u << 20};

// What a detached thread reports back. The thread holds its own reference,
// so the test may end before the thread has let go of it.
struct Report {
    int input = 0;
    std::promise<std::pair<int, std::thread::id>> done;
};

void ReportBack(void* argument) {
    std::unique_ptr<std::shared_ptr<Report>> own(static_cast<std::shared_ptr<Report>*>(argument));
    Report& report = **own;
    report.done.set_value({report.input * 2, std::this_thread::get_id()});
}

TEST(DetachedThread, RunsWithItsArgumentAndSignalsItsEnd) {
    int input = 20;
    for (std::size_t stack : kStackSizes) {
        SCOPED_TRACE(stack);
        auto report = std::make_shared<Report>();
        report->input = ++input;
        auto result = report->done.get_future();
        auto* argument = new std::shared_ptr<Report>(report);
        ASSERT_TRUE(StartDetachedThread(ReportBack, stack, argument));
        // A bound only so that a thread that never runs fails instead of hanging.
        ASSERT_EQ(result.wait_for(std::chrono::minutes(2)), std::future_status::ready);
        auto [doubled, id] = result.get();
        EXPECT_EQ(doubled, input * 2);
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

TEST(DetachedThread, RefusesANullStart) {
    EXPECT_FALSE(StartDetachedThread(nullptr, 0, nullptr));
}

TEST(JoinableThread, JoinWaitsForTheBodyWithEveryStackSize) {
    for (std::size_t stack : kStackSizes) {
        SCOPED_TRACE(stack);
        std::atomic<bool> finished{false};
        std::thread::id ran_on;
        Thread thread;
        ASSERT_TRUE(thread.Start(
            [&] {
                ks::os::SleepMilliseconds(30);
                ran_on = std::this_thread::get_id();
                finished = true;
            },
            stack));
        EXPECT_TRUE(thread.joinable());
        EXPECT_TRUE(thread.Join());
        EXPECT_TRUE(finished);
        EXPECT_NE(ran_on, std::this_thread::get_id());
        EXPECT_FALSE(thread.joinable());
        EXPECT_FALSE(thread.Join()) << "nothing left to wait for";
    }
}

TEST(JoinableThread, DestructorWaitsAndMoveKeepsTheThread) {
    std::atomic<int> finished{0};
    {
        Thread first;
        ASSERT_TRUE(first.Start([&] {
            ks::os::SleepMilliseconds(30);
            ++finished;
        }));
        Thread second(std::move(first));
        EXPECT_FALSE(first.joinable());
        EXPECT_TRUE(second.joinable());
        Thread third;
        ASSERT_TRUE(third.Start([&] { ++finished; }));
        third = std::move(second);  // waits for what `third` held
        EXPECT_GE(finished, 1);
    }
    EXPECT_EQ(finished, 2);
}

TEST(JoinableThread, RefusesASecondStartAndAnEmptyBody) {
    Thread thread;
    EXPECT_FALSE(thread.Start(nullptr));
    EXPECT_FALSE(thread.joinable());
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_TRUE(thread.Start([released] { released.wait(); }));
    EXPECT_FALSE(thread.Start([] {}));
    release.set_value();
    EXPECT_TRUE(thread.Join());
    EXPECT_TRUE(thread.Start([] {})) << "a joined object can start again";
}

// Uses about `bytes` of stack in 64 KiB frames; the volatile arrays keep the
// compiler from folding the frames away.
[[gnu::noinline]] int UseStack(std::size_t bytes) {
    volatile char frame[64 * 1024];
    for (std::size_t i = 0; i < sizeof frame; i += 512) {
        frame[i] = static_cast<char>(bytes);
    }
    int below = bytes > sizeof frame ? UseStack(bytes - sizeof frame) : 0;
    return below + frame[bytes % sizeof frame];
}

TEST(JoinableThread, GetsTheStackSizeItAskedFor) {
    // More than the default stack of either system, so a size that is not
    // passed on ends the test program.
    constexpr std::size_t kStack = 32u << 20;
    std::atomic<bool> survived{false};
    Thread thread;
    ASSERT_TRUE(thread.Start(
        [&] {
            UseStack(kStack * 3 / 4);
            survived = true;
        },
        kStack));
    ASSERT_TRUE(thread.Join());
    EXPECT_TRUE(survived);
}

}  // namespace
