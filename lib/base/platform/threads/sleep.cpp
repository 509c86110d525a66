// Sleeping in seconds or milliseconds until the deadline has passed on the steady clock.
#include "lib/base/platform/threads/sleep.h"

#include <chrono>
#include <thread>

namespace ks::os {
namespace {

// The system's sleep counts in timer ticks and may wake a little early, so
// sleep again until the deadline has really passed.
void SleepFor(std::chrono::milliseconds duration) {
    auto deadline = std::chrono::steady_clock::now() + duration;
    for (auto now = std::chrono::steady_clock::now(); now < deadline;
         now = std::chrono::steady_clock::now()) {
        std::this_thread::sleep_for(deadline - now);
    }
}

}  // namespace

void SleepSeconds(int32_t seconds) {
    if (seconds > 0) {
        SleepFor(std::chrono::seconds(seconds));
    }
}

void SleepMilliseconds(uint32_t milliseconds) {
    SleepFor(std::chrono::milliseconds(milliseconds));
}

}  // namespace ks::os
