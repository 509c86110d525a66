/*
 * Two kinds of recursive lock over pthread mutexes. Mutex is robust and reports each outcome: its
 * constructor records whether initialisation worked, and lock, try_lock and unlock test that flag
 * before they touch the mutex. CriticalSection is the plain kind, without the robust attribute or
 * a flag. Both are set up by InitRecursive and live in an Impl on the heap, so the pthread object
 * never changes its address.
 */
#include "lib/base/mutex.h"

#include <pthread.h>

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
        // Unlocking after EOWNERDEAD without this call would make the mutex unusable for good:
        // later lockers would get ENOTRECOVERABLE.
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
    // A mutex held by another thread gives EBUSY and so false; its own holder succeeds again and
    // owes one more unlock.
    return impl_->valid && Acquired(impl_->mutex, pthread_mutex_trylock(&impl_->mutex));
}

bool Mutex::unlock() noexcept {
    return impl_->valid && pthread_mutex_unlock(&impl_->mutex) == 0;
}

struct CriticalSection::Impl {
    pthread_mutex_t mutex;
};

CriticalSection::CriticalSection() : impl_(std::make_unique<Impl>()) {
    InitRecursive(impl_->mutex, false);
}

CriticalSection::~CriticalSection() {
    pthread_mutex_destroy(&impl_->mutex);
}

void CriticalSection::lock() noexcept {
    pthread_mutex_lock(&impl_->mutex);
}

bool CriticalSection::try_lock() noexcept {
    return pthread_mutex_trylock(&impl_->mutex) == 0;
}

void CriticalSection::unlock() noexcept {
    pthread_mutex_unlock(&impl_->mutex);
}

}  // namespace ks::os
