// Mutexes on Windows: a user-mode mutex that takes over abandoned ones, CRITICAL_SECTION.
#include "lib/base/platform/threads/mutex.h"

#include <windows.h>

#include <atomic>

namespace ks::os {

// The mutex is taken in user mode: an owner word changed by compare-and-swap,
// a depth only the owner touches, and a kernel event only for threads that
// have to wait. A kernel mutex costs a system call on every lock (on Wine a
// round trip to the server), and every heap allocation takes this lock.
//
// A waiter wakes at least every kAbandonedCheck to see whether the owner
// thread has ended without unlocking; it then takes the mutex over, as
// Windows hands an abandoned kernel mutex to its next waiter.
namespace {

constexpr DWORD kAbandonedCheck = 50;  // milliseconds

bool ThreadEnded(DWORD id) {
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id);
    if (thread == nullptr) {
        return true;
    }
    const bool ended = WaitForSingleObject(thread, 0) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return ended;
}

}  // namespace

struct Mutex::Impl {
    std::atomic<DWORD> owner{0};  // thread id, 0 while free
    DWORD depth = 0;              // read and written by the owner only
    std::atomic<long> waiters{0};
    HANDLE wake = nullptr;  // auto-reset: one waiter tries again per unlock

    bool TryTake(DWORD self) {
        DWORD free = 0;
        if (owner.compare_exchange_strong(free, self)) {
            depth = 1;
            return true;
        }
        return false;
    }
};

Mutex::Mutex(bool owned) : impl_(std::make_unique<Impl>()) {
    impl_->wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (impl_->wake != nullptr && owned) {
        lock();
    }
}

Mutex::~Mutex() {
    if (impl_->wake != nullptr) {
        CloseHandle(impl_->wake);
    }
}

bool Mutex::valid() const noexcept {
    return impl_->wake != nullptr;
}

bool Mutex::lock() noexcept {
    if (impl_->wake == nullptr) {
        return false;
    }
    const DWORD self = GetCurrentThreadId();
    if (impl_->owner.load() == self) {
        ++impl_->depth;
        return true;
    }
    while (!impl_->TryTake(self)) {
        ++impl_->waiters;
        // Counted as a waiter before the second try, so an unlock that
        // comes between the two always signals.
        if (impl_->TryTake(self)) {
            --impl_->waiters;
            return true;
        }
        const DWORD rc = WaitForSingleObject(impl_->wake, kAbandonedCheck);
        --impl_->waiters;
        if (rc == WAIT_FAILED) {
            return false;
        }
        DWORD held_by = impl_->owner.load();
        if (rc == WAIT_TIMEOUT && held_by != 0 && ThreadEnded(held_by) &&
            impl_->owner.compare_exchange_strong(held_by, self)) {
            impl_->depth = 1;
            return true;
        }
    }
    return true;
}

bool Mutex::try_lock() noexcept {
    if (impl_->wake == nullptr) {
        return false;
    }
    const DWORD self = GetCurrentThreadId();
    if (impl_->owner.load() == self) {
        ++impl_->depth;
        return true;
    }
    if (impl_->TryTake(self)) {
        return true;
    }
    DWORD held_by = impl_->owner.load();
    if (held_by != 0 && ThreadEnded(held_by) && impl_->owner.compare_exchange_strong(held_by, self)) {
        impl_->depth = 1;
        return true;
    }
    return false;
}

bool Mutex::unlock() noexcept {
    if (impl_->wake == nullptr || impl_->owner.load() != GetCurrentThreadId()) {
        return false;
    }
    if (--impl_->depth == 0) {
        impl_->owner.store(0);
        if (impl_->waiters.load() > 0) {
            SetEvent(impl_->wake);
        }
    }
    return true;
}

struct CriticalSection::Impl {
    CRITICAL_SECTION section;
};

CriticalSection::CriticalSection() : impl_(std::make_unique<Impl>()) {
    InitializeCriticalSection(&impl_->section);
}

CriticalSection::~CriticalSection() {
    DeleteCriticalSection(&impl_->section);
}

void CriticalSection::lock() noexcept {
    EnterCriticalSection(&impl_->section);
}

bool CriticalSection::try_lock() noexcept {
    return TryEnterCriticalSection(&impl_->section) != 0;
}

void CriticalSection::unlock() noexcept {
    LeaveCriticalSection(&impl_->section);
}

}  // namespace ks::os
