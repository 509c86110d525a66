// Mutexes of the library's modules over the base mutexes, a failure reported as "HY000".
#include "lib/dbc/messages/dbcmutex.h"

#include "lib/dbc/messages/messages.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

// Hands the outcome back unchanged, so a caller can return it directly or, as DBCCreateMutexS
// does, ignore it.
bool Reported(DBCHANDLE hMsgQueue, bool succeeded, const KSTCHAR_T* text) {
    if (!succeeded) {
        DBCRegisterMsgS(hMsgQueue, "HY000", 0, DBC_ERROR, text);
    }
    return succeeded;
}

}  // namespace

namespace ks::dbc {

bool RequestMutex(DBCHANDLE hMsgQueue, KSMUTEX Mutex) {
    return Reported(hMsgQueue, ks_murequest(Mutex) != 0, DBCMSG_MUTEX_REQUEST_ERROR_S);
}

bool ReleaseMutex(DBCHANDLE hMsgQueue, KSMUTEX Mutex) {
    return Reported(hMsgQueue, ks_murelease(Mutex) != 0, DBCMSG_MUTEX_RELEASE_ERROR_S);
}

}  // namespace ks::dbc

KSMUTEX DBCCreateMutexS(DBCHANDLE hMsgQueue, int Lock) {
    KSMUTEX mutex = ks_mucreate(Lock);
    // The result is not needed here, because the null mutex already tells the caller of the
    // failure.
    Reported(hMsgQueue, mutex != nullptr, DBCMSG_MUTEX_CREATION_ERROR_S);
    return mutex;
}

void DBCDestroyMutexS(KSMUTEX Mutex) {
    ks_mudestroy(Mutex);
}

DBCRETURN DBCRequestMutexS(DBCHANDLE hMsgQueue, KSMUTEX Mutex) {
    // The outcome of the request is dropped in favour of the queue's code. An error result may
    // therefore come from an older message while the caller does own the mutex.
    ks::dbc::RequestMutex(hMsgQueue, Mutex);
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN DBCReleaseMutexS(DBCHANDLE hMsgQueue, KSMUTEX Mutex) {
    ks::dbc::ReleaseMutex(hMsgQueue, Mutex);
    return DBCGetMsgCodeS(hMsgQueue);
}
