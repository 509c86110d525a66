// The library's base mutex: an unnamed operating-system mutex, re-entrant for
// its owning thread, that reports failure by its result only.
#pragma once

namespace ks::os {
class Mutex;
}

using KSMUTEX = ks::os::Mutex*;

// Creates a mutex, already owned by the caller when `Lock` is nonzero; null
// on failure.
KSMUTEX ks_mucreate(int Lock);
// Closes the mutex; nonzero on success.
int ks_mudestroy(KSMUTEX Mutex);
// Waits without time limit; 1 when the caller owns the mutex afterwards (also
// when the previous owner ended without releasing it), 0 when the wait fails.
int ks_murequest(KSMUTEX Mutex);
// Releases one ownership; nonzero on success, 0 when the caller is not the
// owner.
int ks_murelease(KSMUTEX Mutex);
