// The library's base mutex (ks_mucreate and its kin) over the re-entrant system mutex.
#include "lib/base/platform/threads/basemutex.h"

#include <memory>

#include "lib/base/platform/entryguard.h"
#include "lib/base/platform/threads/mutex.h"

KSMUTEX ks_mucreate(int Lock) {
    return ks::GuardEntry(nullptr, [Lock]() -> KSMUTEX {
        auto mutex = std::make_unique<ks::os::Mutex>(Lock != 0);
        // An invalid mutex is not released from the unique_ptr, which then deletes it, so the
        // caller gets null and not an object whose every lock fails.
        return mutex->valid() ? mutex.release() : nullptr;
    });
}

int ks_mudestroy(KSMUTEX Mutex) {
    if (Mutex == nullptr) {
        return 0;
    }
    delete Mutex;
    return 1;
}

// The null test comes first, so a null handle gives 0, the same as a failed wait.
int ks_murequest(KSMUTEX Mutex) {
    return Mutex != nullptr && Mutex->lock() ? 1 : 0;
}

int ks_murelease(KSMUTEX Mutex) {
    return Mutex != nullptr && Mutex->unlock() ? 1 : 0;
}
