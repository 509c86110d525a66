#include "lib/base/platform/threads/sleep.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// Only lower bounds: how much longer a sleep lasts depends on the machine.
TEST(Sleep, MillisecondSleepLastsAtLeastTheTimeAsked) {
    for (uint32_t ms : {0u, 1u, 7u, 20u, 120u}) {
        SCOPED_TRACE(ms);
        auto start = Clock::now();
        ks::os::SleepMilliseconds(ms);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(ms));
    }
}

TEST(Sleep, SecondSleepCountsSeconds) {
    auto start = Clock::now();
    ks::os::SleepSeconds(1);
    EXPECT_GE(Clock::now() - start, std::chrono::seconds(1));
}

TEST(Sleep, NoSecondsReturnAtOnce) {
    // A negative count taken as a huge unsigned one would hang, one taken by
    // its magnitude would sleep five seconds: both stay far above the bound.
    for (int32_t seconds : {0, -1, -5}) {
        SCOPED_TRACE(seconds);
        auto start = Clock::now();
        ks::os::SleepSeconds(seconds);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(900));
    }
}

}  // namespace
