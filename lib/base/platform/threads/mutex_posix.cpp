// Mutexes on POSIX: a recursive robust pthread mutex, a critical section on one atomic word.
#include "lib/base/platform/threads/mutex.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>

namespace ks::os {
namespace {

// Recursive and robust: a robust mutex whose owner died is handed to the next
// locker with EOWNERDEAD, which we accept as owned, as Windows does for an
// abandoned mutex.
bool InitRecursive(pthread_mutex_t& m, bool robust) {
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) {
        return false;
    }
    bool ok = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 &&
              (!robust || pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0) &&
              pthread_mutex_init(&m, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    return ok;
}

bool Acquired(pthread_mutex_t& m, int rc) {
    if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(&m);
        return true;
    }
    return rc == 0;
}

}  // namespace

struct Mutex::Impl {
    pthread_mutex_t mutex;
    bool valid = false;
};

Mutex::Mutex(bool owned) : impl_(std::make_unique<Impl>()) {
    impl_->valid = InitRecursive(impl_->mutex, true);
    if (impl_->valid && owned) {
        lock();
    }
}

Mutex::~Mutex() {
    if (impl_->valid) {
        pthread_mutex_destroy(&impl_->mutex);
    }
}

bool Mutex::valid() const noexcept {
    return impl_->valid;
}

bool Mutex::lock() noexcept {
    return impl_->valid && Acquired(impl_->mutex, pthread_mutex_lock(&impl_->mutex));
}

bool Mutex::try_lock() noexcept {
    return impl_->valid && Acquired(impl_->mutex, pthread_mutex_trylock(&impl_->mutex));
}

bool Mutex::unlock() noexcept {
    return impl_->valid && pthread_mutex_unlock(&impl_->mutex) == 0;
}

// A critical section is a word that a free lock takes with one atomic
// exchange and no call into the C library: 0 free, 1 held, 2 held with
// threads waiting (they sleep on the word). The owner and its depth make it
// re-entrant; only the owner reads or writes the depth.
struct CriticalSection::Impl {
    std::atomic<int> state{0};
    std::atomic<const void*> owner{nullptr};
    unsigned depth = 0;
};

namespace {

// An address that no other living thread shares: its thread pointer, read
// from a register (a thread_local of a shared library costs a call).
const void* ThisThread() noexcept {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__aarch64__))
    return __builtin_thread_pointer();
#else
    return reinterpret_cast<const void*>(pthread_self());
#endif
}

// Takes a section that another thread holds (`seen` as found), sleeping
// while it is held.
[[gnu::noinline]] void WaitFor(std::atomic<int>& state, int seen) noexcept {
    if (seen != 2) {
        seen = state.exchange(2, std::memory_order_acquire);
    }
    while (seen != 0) {
        state.wait(2, std::memory_order_relaxed);
        seen = state.exchange(2, std::memory_order_acquire);
    }
}

}  // namespace

CriticalSection::CriticalSection() : impl_(std::make_unique<Impl>()) {}

CriticalSection::~CriticalSection() = default;

void CriticalSection::lock() noexcept {
    Impl& section = *impl_;
    const void* self = ThisThread();
    if (section.owner.load(std::memory_order_relaxed) == self) {
        ++section.depth;
        return;
    }
    int seen = 0;
    if (!section.state.compare_exchange_strong(seen, 1, std::memory_order_acquire)) {
        WaitFor(section.state, seen);
    }
    section.owner.store(self, std::memory_order_relaxed);
    section.depth = 1;
}

bool CriticalSection::try_lock() noexcept {
    Impl& section = *impl_;
    const void* self = ThisThread();
    if (section.owner.load(std::memory_order_relaxed) == self) {
        ++section.depth;
        return true;
    }
    int seen = 0;
    if (!section.state.compare_exchange_strong(seen, 1, std::memory_order_acquire)) {
        return false;
    }
    section.owner.store(self, std::memory_order_relaxed);
    section.depth = 1;
    return true;
}

void CriticalSection::unlock() noexcept {
    Impl& section = *impl_;
    if (--section.depth > 0) {
        return;
    }
    section.owner.store(nullptr, std::memory_order_relaxed);
    if (section.state.exchange(0, std::memory_order_release) == 2) {
        section.state.notify_one();
    }
}

}  // namespace ks::os
