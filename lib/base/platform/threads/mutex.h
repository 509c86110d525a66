// Re-entrant operating-system mutexes and critical sections.
//
// Both are re-entrant for their owner: a thread may lock what it already
// holds and must unlock as often as it locked. They satisfy BasicLockable,
// so std::lock_guard and std::unique_lock work with them.
#pragma once

#include <memory>

namespace ks::os {

// An unnamed mutex of this process, taken without a system call while no
// other thread holds it. lock() also succeeds when the previous owner thread
// ended without unlocking.
class Mutex {
  public:
    // `owned` creates the mutex already held by the calling thread.
    explicit Mutex(bool owned = false);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // False when the mutex could not be created; every call then fails.
    bool valid() const noexcept;
    // Waits without time limit; true when the caller owns the mutex.
    bool lock() noexcept;
    bool try_lock() noexcept;
    // False when the caller does not own the mutex.
    bool unlock() noexcept;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A light in-process lock (a Win32 critical section). Created on first use
// by whoever needs it; never destroyed while a thread may still hold it.
class CriticalSection {
  public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void lock() noexcept;
    bool try_lock() noexcept;
    void unlock() noexcept;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ks::os
