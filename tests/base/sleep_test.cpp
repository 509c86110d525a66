#include "lib/base/sleep.h"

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
    // Would hang if a negative count were taken as a huge unsigned one.
    ks::os::SleepSeconds(0);
    ks::os::SleepSeconds(-5);
}

}  // namespace
