// Mutexes for the library's modules: the base mutex operations, reporting
// a failure as "HY000" with the catalog's mutex texts in the caller's queue.
#pragma once

#include "lib/base/platform/threads/basemutex.h"
#include "lib/dbc/messages/types.h"

// A mutex (owned by the caller when `Lock` is nonzero), or null with
// "Error creating a mutex semaphore".
KSMUTEX DBCCreateMutexS(DBCHANDLE hMsgQueue, int Lock);
// Closes the mutex; reports nothing.
void DBCDestroyMutexS(KSMUTEX Mutex);
// Waits for the mutex; the queue's code, with "Error requesting a mutex
// semaphore" registered when the wait fails.
DBCRETURN DBCRequestMutexS(DBCHANDLE hMsgQueue, KSMUTEX Mutex);
// Releases one ownership; the queue's code, with "Error releasing a mutex
// semaphore" registered when the caller does not own the mutex.
DBCRETURN DBCReleaseMutexS(DBCHANDLE hMsgQueue, KSMUTEX Mutex);

namespace ks::dbc {

// The same as the request and release above, telling by the result whether
// the operation itself succeeded (the queue may hold older errors).
bool RequestMutex(DBCHANDLE hMsgQueue, KSMUTEX Mutex);
bool ReleaseMutex(DBCHANDLE hMsgQueue, KSMUTEX Mutex);

}  // namespace ks::dbc
