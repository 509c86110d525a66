// What stops a long piece of work from outside: a cancel that any thread may
// raise, and a deadline its own thread sets when the work starts. The work
// asks `Reason()` between steps and ends itself when it is told to.
#pragma once

#include <atomic>
#include <chrono>

namespace ks {

class StopSignal {
  public:
    enum class Stop { kNone, kCancelled, kTimedOut };

    // The working thread, as a piece of work begins: an earlier cancel is
    // forgotten and the deadline lies `seconds` ahead (none for 0 or less).
    void Start(long long seconds) {
        timeout_ = std::chrono::seconds(seconds > 0 ? seconds : 0);
        Restart();
    }
    // The same with the time-out of the last Start.
    void Restart() {
        cancelled_.store(false, std::memory_order_relaxed);
        has_deadline_ = timeout_.count() > 0;
        if (has_deadline_) {
            deadline_ = std::chrono::steady_clock::now() + timeout_;
        }
    }
    // Any thread, at any time.
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }

    // The working thread: why it should stop now.
    Stop Reason() const {
        if (cancelled_.load(std::memory_order_relaxed)) {
            return Stop::kCancelled;
        }
        if (has_deadline_ && std::chrono::steady_clock::now() >= deadline_) {
            return Stop::kTimedOut;
        }
        return Stop::kNone;
    }

  private:
    std::atomic<bool> cancelled_{false};
    // Only the working thread touches these.
    bool has_deadline_ = false;
    std::chrono::seconds timeout_{0};
    std::chrono::steady_clock::time_point deadline_{};
};

}  // namespace ks
