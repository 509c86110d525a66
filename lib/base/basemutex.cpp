/*
 * Plain functions over ks::os::Mutex: a failed creation leaves no object and gives null, and the
 * other calls answer 1 for success and 0 for failure or a null handle.
 */
#include "lib/base/basemutex.h"

#include <new>

#include "lib/base/mutex.h"

KSMUTEX ks_mucreate(int Lock) {
    auto* mutex = new (std::nothrow) ks::os::Mutex(Lock != 0);
    if (mutex != nullptr && !mutex->valid()) {
        delete mutex;
        return nullptr;
    }
    return mutex;
}

int ks_mudestroy(KSMUTEX Mutex) {
    if (Mutex == nullptr) {
        return 0;
    }
    delete Mutex;
    return 1;
}

int ks_murequest(KSMUTEX Mutex) {
    return Mutex != nullptr && Mutex->lock() ? 1 : 0;
}

int ks_murelease(KSMUTEX Mutex) {
    return Mutex != nullptr && Mutex->unlock() ? 1 : 0;
}
