// Runs a piece of work that might hang on a thread of its own, so that a
// hang fails the test program instead of stalling it: the calling thread
// waits for the work on a condition, calling `poke` every 10 ms (to cancel
// it, say), and ends the process when `bound` passes first, as nothing can
// free the thread.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "tests/support/end_now.h"

namespace ks::test {

inline void RunBounded(const std::function<void()>& work, std::chrono::seconds bound,
                       const std::function<void()>& poke = [] {}) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread worker([&] {
        work();
        std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    });
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::unique_lock lock(mutex);
    while (!done) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the work did not end within " << bound.count() << " s";
            EndProgramNow();
        }
        lock.unlock();
        poke();
        lock.lock();
        ended.wait_for(lock, std::chrono::milliseconds(10), [&] { return done; });
    }
    lock.unlock();
    worker.join();
}

}  // namespace ks::test
