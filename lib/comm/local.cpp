// unity: alone
// The local protocol module: connections, listeners, sends and receives over a local channel.
#include "lib/comm/local.h"

#include <memory>
#include <string>
#include <utility>

#include "lib/base/platform/channels/localchannel.h"
#include "lib/comm/connstr.h"
#include "lib/comm/modulespace.h"
#include "lib/dbc/strings/dbcstring.h"

namespace ks::comm {
namespace {

using ks::os::kNoChannel;

// `channel` is the pipe; a listener also owns its serving side.
struct LocalData : ChannelEntry {
    // Shared with the accept thread's parameters, so the serving side outlives whichever of them
    // lets go first. Empty in connection entries.
    std::shared_ptr<ks::os::LocalChannelListener> server;
};

// This module's own table, apart from the TCP module's. It is never destroyed, since detached
// client threads may still use it at process exit.
HS_SHMSPACE<LocalData>& Space() {
    static auto* space = new HS_SHMSPACE<LocalData>;  // lives as long as the process
    return *space;
}

// Wake first, close second, as in the TCP module. A wake may cancel only a read already pending,
// which is why Listener::Stop repeats it until the clients have ended.
const ChannelOps kChannelOps = {ks::os::WakeLocalChannel, ks::os::CloseLocalChannel};

// The system's text for `error` on the channel `name`, if one is given.
void RegisterLocalError(DBCHANDLE hMsgQueue, const char* step, int error,
                        const std::string& name = {}) {
    // Only the system's text is limited to 1024 characters; the step in front of it is kept whole.
    const std::string detail =
        std::string(step) + ks::os::LocalChannelErrorText(name, error).substr(0, 1024);
    RegisterCommError(hMsgQueue, "Local connection error ", detail.c_str());
}

// Connection data: the pipe name, the last "Path", at most 1023 characters
// ("01004" when cut), and the receive time-out of a client, the last
// "ReceiveTimeout" (seconds; 0: no limit).
struct CONNDATA {
    std::string name;
    std::int32_t receive_timeout = 0;
};

// Looks through the string once for each attribute and fails if either look-up fails. The limits
// 1024 and 128 are buffer sizes, so a path keeps at most 1023 characters.
bool ReadConnData(DBCHANDLE hMsgQueue, const KSCHAR_T* ConnStr, DBCLEN cConnStr, CONNDATA& conn) {
    std::string timeout;
    if (!LastAttributeValue(
            hMsgQueue, ConnStr, cConnStr, [](std::string_view keyword) { return keyword == "Path"; },
            1024, conn.name) ||
        !LastAttributeValue(
            hMsgQueue, ConnStr, cConnStr,
            [](std::string_view keyword) { return keyword == "ReceiveTimeout"; }, 128, timeout)) {
        return false;
    }
    conn.receive_timeout = DecimalValue(timeout);
    return true;
}

// What the accept thread of a listener works with: the listener's handle and
// its serving side, which holds the pipe name.
struct ACCEPT_PARAM_DATA {
    // Everything a client thread needs is copied in here, so serving a client requires no look at
    // the listener's entry.
    int handle = 0;
    std::shared_ptr<ks::os::LocalChannelListener> server;
    COMMCLIENTPROC proc = nullptr;
    void* parm = nullptr;
};

DBCRETURN Code(DBCHANDLE hMsgQueue) {
    return DBCGetMsgCodeS(hMsgQueue);
}

// Client thread: the accepted pipe served as a connection entry under the
// listener.
void ClientThread(Listener& listener, const ACCEPT_PARAM_DATA& param, ks::os::ChannelHandle pipe) {
    // Built from a fresh entry, not from a copy of the listener's, so `server` and `listener` stay
    // empty and a client owns neither. receive_timeout keeps its default, as that attribute is
    // meant for the connecting side.
    LocalData entry;
    entry.type = kConnection;
    entry.parent = static_cast<std::uint16_t>(param.handle);
    entry.channel = pipe;
    entry.proc = param.proc;
    entry.parm = param.parm;
    ServeAccepted(Space(), listener, entry, kChannelOps);
}

// Accept thread: waits for clients on the listener's pipe until it stops.
void AcceptThread(Listener& listener, const ACCEPT_PARAM_DATA& param) {
    // The accepting callback may refer to `param`, as it runs only while AcceptLoop does. The
    // serving one is kept in the listener and run by client threads that can outlast this
    // function, so it takes a copy.
    listener.AcceptLoop(
        [&param](const std::atomic<bool>& stopping, Listener::Client& client) {
            // No message queue belongs to this thread, so the error number is dropped. Stopping
            // and failure both come back as kNoChannel and end the loop.
            int ignored = 0;
            client.handle = param.server->Accept(stopping, ignored);
            return client.handle != kNoChannel;
        },
        [&listener, param](const Listener::Client& client) {
            ClientThread(listener, param, client.handle);
        },
        [](const Listener::Client& client) { ks::os::CloseLocalChannel(client.handle); });
}

}  // namespace

// Filled by position, in the order ProtocolModule declares.
const ProtocolModule kLocalModule = {LOCALAllocEnvS, LOCALFreeEnvS, LOCALConnectS, LOCALDisconnectS,
                                     LOCALListenS,   LOCALStopS,    LOCALSendS,    LOCALReceiveS};

}  // namespace ks::comm

using namespace ks::comm;

// Unlike the TCP module there is no system library to load first, so INETAllocEnvS's balancing of
// loads has no counterpart here.
DBCHANDLE LOCALAllocEnvS(DBCHANDLE hMsgQueue) {
    return AllocEnvironment(Space(), hMsgQueue);
}

DBCRETURN LOCALFreeEnvS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv) {
    // Whether an environment was freed does not matter here, as nothing is to be unloaded; a
    // failure shows in the code returned below.
    FreeEnvironment(Space(), hMsgQueue, hEnv, kLocalModule);
    return Code(hMsgQueue);
}

// ChildEntry's callback only reads the settings. The channel is opened once the entry exists, so a
// missing entry leaves nothing to close and a failed open has only the entry to free.
DBCHANDLE LOCALConnectS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr,
                        DBCLEN cConnStr) {
    HS_SHMSPACE<LocalData>& space = Space();
    CONNDATA conn;
    const int number = ChildEntry(space, hMsgQueue, hEnv, kConnection,
                                  [&] { return ReadConnData(hMsgQueue, ConnStr, cConnStr, conn); });
    if (number == 0) {
        return nullptr;
    }
    int error = 0;
    const ks::os::ChannelHandle channel =
        ks::os::OpenLocalChannel(conn.name, kLocalBusyWaitMs, error);
    if (channel == kNoChannel) {
        RegisterLocalError(hMsgQueue, "(connect): ", error, conn.name);
        HandleFree(hMsgQueue, space, number);
        return nullptr;
    }
    LocalData* data = HandlePointer(hMsgQueue, space, number);
    data->channel = channel;
    data->receive_timeout = conn.receive_timeout;
    return ToHandle(number);
}

DBCRETURN LOCALDisconnectS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect) {
    HS_SHMSPACE<LocalData>& space = Space();
    LocalData* data = CheckHandle(hMsgQueue, space, ToNumber(hConnect), kConnection);
    if (data != nullptr) {
        // Set before the close, so that a send or receive broken off by it ends quietly and does
        // not register an error.
        data->fterminate.Set();
        // Clearing the handle in the entry keeps it from being closed or used again; LOCALSendS
        // and LOCALReceiveS check for kNoChannel.
        ks::os::CloseLocalChannel(std::exchange(data->channel, kNoChannel));
        HandleFree(hMsgQueue, space, ToNumber(hConnect));
    }
    return Code(hMsgQueue);
}

// The serving side is made before the entry so that the callback can create the pipe in it. If
// that fails, the shared pointer releases it on return.
DBCHANDLE LOCALListenS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr,
                       DBCLEN cConnStr, COMMCLIENTPROC ClientProc, void* Parm) {
    HS_SHMSPACE<LocalData>& space = Space();
    auto server = std::make_shared<ks::os::LocalChannelListener>();
    const int number = ChildEntry(space, hMsgQueue, hEnv, kListener, [&] {
        CONNDATA conn;
        int error = 0;
        if (!ReadConnData(hMsgQueue, ConnStr, cConnStr, conn)) {
            return false;
        }
        if (!server->Create(conn.name, 0, error)) {
            RegisterLocalError(hMsgQueue, "(listen): ", error, conn.name);
            return false;
        }
        return true;
    });
    if (number == 0) {
        return nullptr;
    }
    LocalData* data = HandlePointer(hMsgQueue, space, number);
    // The entry is completed before the accept thread starts, since a client can arrive at once.
    data->proc = ClientProc;
    data->parm = Parm;
    data->server = server;
    data->listener = std::make_shared<Listener>();
    Listener& listener = *data->listener;
    // The thread's closure copies `server` but only refers to the listener, because a listener
    // holding a shared pointer to itself would never be freed.
    const bool started =
        listener.Start([&listener, param = ACCEPT_PARAM_DATA{number, server, ClientProc, Parm}] {
            AcceptThread(listener, param);
        });
    if (!started) {
        RegisterLocalError(hMsgQueue, "Unable to start the local listener process: ", 0);
        HandleFree(hMsgQueue, space, number);
        return nullptr;
    }
    return ToHandle(number);
}

DBCRETURN LOCALStopS(DBCHANDLE hMsgQueue, DBCHANDLE hListen) {
    // Closing the serving side is this module's counterpart to closing the listening socket.
    StopListener(Space(), hMsgQueue, ToNumber(hListen), kChannelOps,
                 [](LocalData& data) { data.server->Close(); });
    return Code(hMsgQueue);
}

// Hands the whole buffer over in one write; there is no packet size here. Null or empty buffers
// and closed channels are skipped without a message of their own.
DBCRETURN LOCALSendS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, const void* pBuffer,
                     DBCLEN cbBuffer) {
    LocalData* data = CheckHandle(hMsgQueue, Space(), ToNumber(hConnect), kConnection);
    if (data == nullptr || data->fterminate.set() || data->channel == kNoChannel ||
        pBuffer == nullptr || cbBuffer <= 0) {
        return Code(hMsgQueue);
    }
    data->reply_deadline.Restart();  // what comes next answers this request
    int error = 0;
    if (!ks::os::WriteLocalChannel(data->channel, pBuffer, static_cast<std::size_t>(cbBuffer),
                                   error) &&
        !data->fterminate.set()) {
        RegisterLocalError(hMsgQueue, "(send): ", error);
    }
    return Code(hMsgQueue);
}

DBCRETURN LOCALReceiveS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, void* pBuffer, DBCLEN cbBufferMax,
                        DBCLEN* pcbBuffer) {
    DBCLEN count = 0;
    LocalData* data = CheckHandle(hMsgQueue, Space(), ToNumber(hConnect), kConnection);
    if (data == nullptr) {
        return Code(hMsgQueue);
    }
    // Zero means end of data, so a closing connection, a missing channel or a buffer without room
    // takes the DBC_NO_DATA branch below.
    std::ptrdiff_t received = 0;
    int error = 0;
    if (!data->fterminate.set() && data->channel != kNoChannel && cbBufferMax > 0) {
        // No value means no limit and is passed on as -1. With 1500 ms left the read may wait 1500
        // ms; with 0 left it is not tried and counts as timed out.
        const auto left = data->reply_deadline.Left(data->receive_timeout);
        received = left && left->count() == 0
                       ? ks::os::kChannelTimedOut
                       : ks::os::ReadLocalChannel(
                             data->channel, pBuffer, static_cast<std::size_t>(cbBufferMax), error,
                             left ? static_cast<int>(left->count()) : -1);
    }
    if (received > 0) {
        count = static_cast<DBCLEN>(received);
    } else if (received == ks::os::kChannelTimedOut && !data->fterminate.set()) {
        RegisterCommError(hMsgQueue, kReceiveTimeoutText);
    } else if (received < 0 && !data->fterminate.set()) {
        RegisterLocalError(hMsgQueue, "(recv): ", error);
    } else {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
    }
    // Unlike in the TCP module the count is 0 after an error too, so callers must tell an error
    // from the end of data by the returned code.
    if (pcbBuffer != nullptr) {
        *pcbBuffer = count;
    }
    return Code(hMsgQueue);
}
