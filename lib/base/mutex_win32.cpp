/*
 * The two recursive locks on Windows: Mutex holds an unnamed kernel mutex, CriticalSection a
 * CRITICAL_SECTION. A null handle marks a mutex that could not be created, and the Mutex methods
 * test for it before they use the handle. The thread that holds either lock may take it again and
 * owes one unlock for each time.
 */
#include "lib/base/mutex.h"

#include <windows.h>

namespace ks::os {

struct Mutex::Impl {
    HANDLE handle = nullptr;
};

Mutex::Mutex(bool owned) : impl_(std::make_unique<Impl>()) {
    impl_->handle = CreateMutexA(nullptr, owned ? TRUE : FALSE, nullptr);
}

Mutex::~Mutex() {
    if (impl_->handle != nullptr) {
        CloseHandle(impl_->handle);
    }
}

bool Mutex::valid() const noexcept {
    return impl_->handle != nullptr;
}

bool Mutex::lock() noexcept {
    if (impl_->handle == nullptr) {
        return false;
    }
    DWORD rc = WaitForSingleObject(impl_->handle, INFINITE);
    // WAIT_ABANDONED means the owning thread ended without releasing; the caller owns the mutex
    // all the same and must unlock it.
    return rc == WAIT_OBJECT_0 || rc == WAIT_ABANDONED;
}

bool Mutex::try_lock() noexcept {
    if (impl_->handle == nullptr) {
        return false;
    }
    DWORD rc = WaitForSingleObject(impl_->handle, 0);
    return rc == WAIT_OBJECT_0 || rc == WAIT_ABANDONED;
}

bool Mutex::unlock() noexcept {
    return impl_->handle != nullptr && ReleaseMutex(impl_->handle) != 0;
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
