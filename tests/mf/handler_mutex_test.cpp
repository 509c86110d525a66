// The handler mutex: its name, and that it serialises the handler's calls.

#include "lib/mf/handler/handler_mutex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/base/platform/process/process.h"

namespace {

TEST(HandlerMutex, IsNamedAfterTheProcess) {
    // The process id keeps two processes from meeting on one mutex name and waiting for each
    // other.
    EXPECT_EQ(ks::mf::HandlerMutex::Name(),
              "KSMicroFocusMutex_" + std::to_string(ks::os::ProcessId()));
}

TEST(HandlerMutex, LetsOneThreadInAtATime) {
    ks::mf::HandlerMutex mutex;
    ASSERT_TRUE(mutex.valid());
    // Both counters are plain ints guarded by nothing but the mutex under test. A second thread
    // let in before the decrement would raise `inside` to 2, and `most` would keep that value.
    int inside = 0;
    int most = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                std::lock_guard lock(mutex);
                most = std::max(most, ++inside);
                --inside;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(most, 1);
}

}  // namespace
