// The listening side of the facade, and what it tells about a connection.
#include "lib/comm/comm_space.h"
#include "lib/comm/inet.h"
#include "lib/dbc/strings/dbcstring.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::comm {
namespace {

// Runs on a listener's thread for every accepted client: a connection entry
// under the listener for the time of the client procedure.
void AcceptClient(DBCHANDLE hNative, void* Parm) {
    HS_SHMSPACE<CommData>& space = CommSpace();
    // An attach of its own keeps the space present until the client procedure has returned, even
    // if the environment's attach is given back meanwhile.
    HandleAttach(space);
    // `Parm` is the facade's own listener number, handed to the module by COMMListenS, and not the
    // caller's parameter, which is in the entry's `parm`.
    const int listener = ToNumber(Parm);
    const CommData* owner = HandlePointer(nullptr, space, listener);
    int number = 0;
    // A listener whose entry is already free gives null, and the client procedure is then not
    // called.
    if (owner != nullptr) {
        CommData connection;
        connection.type = kConnection;
        connection.parent = static_cast<std::uint16_t>(listener);
        connection.protocol = owner->protocol;
        connection.native = hNative;
        connection.usage = 1;
        number = HandleAlloc(nullptr, space, connection);
    }
    if (number != 0) {
        owner->proc(ToHandle(number), owner->parm);
        // The handle is valid only inside the client procedure. COMMDisconnectS on it leaves the
        // entry in place, since CloseConnection returns early for a listener's child.
        HandleFree(nullptr, space, number);
    }
    HandleDetach(nullptr, space);
}

}  // namespace
}  // namespace ks::comm

using namespace ks::comm;

DBCHANDLE COMMListenS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr, DBCLEN cConnStr,
                      COMMCLIENTPROC ClientProc, void* Parm) {
    std::uint8_t protocol = 0;
    const CommData* envdata = ProtocolFront(hMsgQueue, hEnv, ConnStr, cConnStr, protocol);
    if (envdata == nullptr) {
        return nullptr;
    }
    CommData listener;
    listener.type = kListener;
    listener.parent = static_cast<std::uint16_t>(ToNumber(hEnv));
    listener.protocol = protocol;
    // The procedure and its parameter must be in the entry before the module listens, because
    // AcceptClient may run before Listen returns: DETSRVListenS calls it on the caller's thread.
    listener.proc = ClientProc;
    listener.parm = Parm;
    const int number =
        NativeEntry(hMsgQueue, *envdata, std::move(listener),
                    [&](const ProtocolModule& module, DBCHANDLE native_env, int own) {
                        // The module gets AcceptClient in place of the caller's procedure, with
                        // the number NativeEntry has just taken, so that each client first gets a
                        // facade entry.
                        return module.Listen(hMsgQueue, native_env, ConnStr, cConnStr, AcceptClient,
                                             ToHandle(own));
                    });
    return number != 0 ? ToHandle(number) : nullptr;
}

// A handle that is free or not a listener stops nothing; the message from CheckHandle then shows
// in the returned code.
DBCRETURN COMMStopS(DBCHANDLE hMsgQueue, DBCHANDLE hListen) {
    StopListenerEntry(hMsgQueue, ToNumber(hListen));
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN COMMGetPeerAddressS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, KSCHAR_T* Buffer,
                              DBCLEN cBuffer) {
    // Emptied first, so the caller reads an empty string when the handle is bad or the protocol
    // has no peer address.
    if (Buffer != nullptr && cBuffer > 0) {
        Buffer[0] = '\0';
    }
    const CommData* data = CheckHandle(hMsgQueue, CommSpace(), ToNumber(hConnect), kConnection);
    // Connections of the other two protocols return without a message of their own and with the
    // buffer empty.
    if (data != nullptr && data->protocol == kProtocolTcp) {
        INETGetPeerAddressS(hMsgQueue, data->native, Buffer, cBuffer);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}

DBCRETURN COMMGetListenPortS(DBCHANDLE hMsgQueue, DBCHANDLE hListen, int* Port) {
    const CommData* data = CheckHandle(hMsgQueue, CommSpace(), ToNumber(hListen), kListener);
    // For a listener of another protocol `*Port` is not written, so it keeps the value the caller
    // gave it.
    if (data != nullptr && data->protocol == kProtocolTcp) {
        INETGetListenPortS(hMsgQueue, data->native, Port);
    }
    return DBCGetMsgCodeS(hMsgQueue);
}
