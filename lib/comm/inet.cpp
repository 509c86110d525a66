// unity: alone
// The TCP protocol module: connections, listeners with their accepting threads, sends and receives.
#include "lib/comm/inet.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "lib/base/platform/channels/socket.h"
#include "lib/comm/connstr.h"
#include "lib/comm/listener.h"
#include "lib/comm/modulespace.h"
#include "lib/dbc/strings/dbcstring.h"

namespace ks::comm {
namespace {

using ks::os::Ipv4Endpoint;
using ks::os::kNoSocket;
using ks::os::SocketHandle;

// `channel` is the socket.
struct InetData : ChannelEntry {
    // Largest piece INETSendS hands to one socket send; accepted connections take over their
    // listener's value.
    std::int32_t packet_size = 0;
    // The other end for a connection, the bound local address for a listener. The port is kept in
    // network byte order, so convert it with PortFromNetwork before showing it.
    Ipv4Endpoint addr;
};

// The first operation wakes a thread blocked on the socket while the socket number stays taken;
// the second gives the number back. Clients are served and listeners stopped with this same pair.
const ChannelOps kSocketOps = {ks::os::ShutdownSocket, ks::os::CloseSocket};

// Never destroyed, because client threads are detached and could still use their entries while
// static destructors run at process exit.
HS_SHMSPACE<InetData>& Space() {
    static auto* space = new HS_SHMSPACE<InetData>;  // lives as long as the process
    return *space;
}

constexpr char kTcpError[] = "TCP connection error ";
// Needed because a refused port is found without a socket call, so there is no last socket error
// to report.
constexpr int kInvalidArgument = 10022;  // WinSock's number for a bad port
constexpr int kLingerSeconds = 60;
constexpr int kDefaultPacketSize = 1000;
constexpr std::size_t kNameLimit = 127;

// Joins the step and the number into one detail text: "(connect): " and 10061 end up as "TCP
// connection error (connect): 10061".
void RegisterTcpError(DBCHANDLE hMsgQueue, const char* step, int error) {
    const std::string detail = std::string(step) + std::to_string(error);
    RegisterCommError(hMsgQueue, kTcpError, detail.c_str());
}

// Connection data, filled from the connection string.
struct CONNDATA {
    // Owned by this struct until Keep copies it into an entry; every failure before that has to
    // close it here.
    SocketHandle socket = kNoSocket;
    Ipv4Endpoint addr;
    std::int32_t receive_timeout = 0;
    std::int32_t packet_size = kDefaultPacketSize;
};

// The attributes as text, before any lookup. Names longer than kNameLimit are cut without a
// message.
struct Settings {
    std::string host;
    std::string port;
    std::int32_t receive_timeout = 0;
    std::int32_t packet_size = kDefaultPacketSize;
};

// Host wins over ServerName in either order: "ServerName=a;Host=b" and "Host=b;ServerName=a" both
// give b. Among several ServerName values the first non-empty one stays, since later ones find the
// host already set.
Settings ReadSettings(const ParsedAttributes& attributes) {
    Settings settings;
    attributes.ForEachValue([&](std::string_view keyword, std::string_view value) {
        if (keyword == "Host") {
            settings.host = value.substr(0, kNameLimit);
        } else if (keyword == "ServerName") {
            if (settings.host.empty()) {
                settings.host = value.substr(0, kNameLimit);
            }
        } else if (keyword == "Port") {
            settings.port = value.substr(0, kNameLimit);
        } else if (keyword == "ReceiveTimeout") {
            settings.receive_timeout = DecimalValue(value);
        } else if (keyword == "PacketSize") {
            settings.packet_size = DecimalValue(value);
        }
    });
    if (settings.port.empty()) {
        settings.port = "kestrum";
    }
    return settings;
}

// The port of a service name or number; `listening` also takes "0" (any
// free port). Numbers above 65535 are refused, never cut to another port.
bool ResolvePort(const std::string& text, bool listening, std::uint16_t& port) {
    // Names go first, so a service name is never read as a number.
    if (ks::os::FindServiceByName(text, port)) {
        return true;
    }
    const std::int32_t number = DecimalValue(text);
    if (ks::os::FindServiceByPort(number, port)) {
        return true;
    }
    // The zero case compares the text and not the number, so a value that merely converts to 0
    // does not pass for "any free port" here. 70000 fails the upper bound; without it the
    // conversion to 16 bits would turn it into 4464.
    if ((number > 0 || (listening && text == "0")) && number <= 65535) {
        port = ks::os::PortToNetwork(number);
        return true;
    }
    return false;
}

// Reads the settings, resolves the address and makes the socket.
bool Resolve(DBCHANDLE hMsgQueue, const KSCHAR_T* ConnStr, DBCLEN cConnStr, bool listening,
             CONNDATA& data) {
    // The socket is opened last, so a bad string, host or port leaves nothing to close. Errors go
    // to the queue, and the step reads "(connect): " for a listener's host or port too.
    ParsedAttributes attributes;
    if (!attributes.Parse(hMsgQueue, 2048, ConnStr, cConnStr)) {
        return false;
    }
    const Settings settings = ReadSettings(attributes);
    data.receive_timeout = settings.receive_timeout;
    data.packet_size = settings.packet_size;
    // Dotted text is tried first, which spares a name lookup for it. An empty host skips both and
    // leaves the address at its default, which is how a listener gets every address.
    if (!settings.host.empty() && !ks::os::ParseDottedAddress(settings.host, data.addr.address) &&
        !ks::os::ResolveHostName(settings.host, data.addr.address)) {
        RegisterTcpError(hMsgQueue, "(connect): ", ks::os::LastSocketError());
        return false;
    }
    if (!ResolvePort(settings.port, listening, data.addr.port)) {
        RegisterTcpError(hMsgQueue, "(connect): ", kInvalidArgument);
        return false;
    }
    data.socket = ks::os::OpenTcpSocket();
    if (data.socket == kNoSocket) {
        RegisterTcpError(hMsgQueue, "(socket): ", ks::os::LastSocketError());
        return false;
    }
    return true;
}

// The entry of a connected or listening socket.
void Keep(InetData& data, const CONNDATA& conn) {
    // Passes the socket on to the entry, which closes it from then on. Type, parent, procedure and
    // listener are not touched, so callers set those themselves where needed.
    data.channel = conn.socket;
    data.receive_timeout = conn.receive_timeout;
    data.packet_size = conn.packet_size;
    data.addr = conn.addr;
}

// Registers the error of a failed step and closes the socket.
void FailStep(DBCHANDLE hMsgQueue, const char* step, SocketHandle socket) {
    // The error has to be read before the close, which may overwrite the last socket error.
    RegisterTcpError(hMsgQueue, step, ks::os::LastSocketError());
    ks::os::CloseSocket(socket);
}

// The entry points report through the message queue; this turns what it holds into their return
// value.
DBCRETURN Code(DBCHANDLE hMsgQueue) {
    return DBCGetMsgCodeS(hMsgQueue);
}

// Waits until the socket is readable: 1, 0 when the reply's time ran out,
// -1 on an error or when the connection is being closed. The wait is cut
// into slices that look at the closing flag, since not every platform ends
// a wait when another thread shuts the socket down.
int WaitForData(InetData& data) {
    using std::chrono::milliseconds;
    constexpr milliseconds kSlice(200);
    for (;;) {
        milliseconds slice = kSlice;
        // Without a receive time-out there is nothing to compare and the loop runs in full slices.
        // With 350 ms left it waits 200 ms, then about 150 ms, then returns 0.
        if (const auto left = data.reply_deadline.Left(data.receive_timeout)) {
            if (*left <= milliseconds::zero()) {
                return 0;
            }
            slice = std::min(*left, kSlice);
        }
        const int ready = ks::os::WaitReadable(data.channel, static_cast<int>(slice.count()));
        // Readiness is looked at before the closing flag, so data that has already arrived is
        // still handed over.
        if (ready != 0) {
            return ready;
        }
        if (data.fterminate.set()) {
            return -1;
        }
    }
}

// Returning true passes ownership of the accepted socket to the caller through `client`; returning
// false ends Listener::AcceptLoop. The short wait bounds how long a stop can go unnoticed: about
// 200 ms, even if closing or shutting down the socket does not end the wait.
bool AcceptClient(SocketHandle socket, const std::atomic<bool>& stopping,
                  Listener::Client& client) {
    constexpr int kStopCheckMs = 200;
    while (!stopping.load()) {
        const int ready = ks::os::WaitReadable(socket, kStopCheckMs);
        if (ready < 0) {
            return false;
        }
        if (ready == 0) {
            continue;
        }
        Ipv4Endpoint peer;
        const SocketHandle accepted = ks::os::AcceptSocket(socket, peer);
        if (accepted == kNoSocket) {
            // An interrupted accept says nothing about the listening socket, so it is tried again.
            // Any other error ends the accept thread.
            if (ks::os::LastSocketError() == ks::os::kSocketInterrupted) {
                continue;
            }
            return false;
        }
        ks::os::SetSocketUnbuffered(accepted);
        client = {accepted, peer.address, peer.port};
        return true;
    }
    return false;
}

// Client thread: `record`, an entry of type 3 under the listener with the
// client's socket and address, is a connection while its procedure runs.
void INETClientThreadS(Listener& listener, const InetData& record) {
    // Runs on the client's own thread, inside Listener::RunClient, which counts the client as
    // ended only after this returns. Stop relies on that count.
    ServeAccepted(Space(), listener, record, kSocketOps);
}

// Accept thread of the listener `number` (`listening` a copy of its entry):
// accepts clients on its socket until it stops.
void INETAcceptThreadS(Listener& listener, int number, const InetData& listening) {
    // The first callback needs only the socket number. The second is stored in the listener and
    // called by client threads, possibly after this function has returned, so it holds `number`
    // and `listening` by value. `listener` may be a reference because Stop waits for those
    // threads.
    listener.AcceptLoop(
        [socket = listening.channel](const std::atomic<bool>& stopping, Listener::Client& client) {
            return AcceptClient(socket, stopping, client);
        },
        [&listener, number, listening](const Listener::Client& client) {
            // Starting from the listener's copy gives the client its procedure, parameter, packet
            // size and receive time-out; only what differs is overwritten below. The copy's
            // `listener` pointer is already empty, so a client's record does not keep the listener
            // alive.
            InetData record = listening;
            record.type = kConnection;
            record.parent = static_cast<std::uint16_t>(number);
            record.channel = client.handle;
            record.addr = {client.address, client.port};
            INETClientThreadS(listener, record);
        },
        [](const Listener::Client& client) { ks::os::CloseSocket(client.handle); });
}

}  // namespace

// Filled by position, so the order must match ProtocolModule. INETGetPeerAddressS and
// INETGetListenPortS have no slot here and are called by name.
const ProtocolModule kInetModule = {INETAllocEnvS, INETFreeEnvS, INETConnectS, INETDisconnectS,
                                    INETListenS,   INETStopS,    INETSendS,    INETReceiveS};

}  // namespace ks::comm

using namespace ks::comm;

// Each environment holds one load of the socket library. A failed allocation gives it back here, a
// successful one in INETFreeEnvS, so loads and unloads stay in balance.
DBCHANDLE INETAllocEnvS(DBCHANDLE hMsgQueue) {
    int startup_error = 0;
    switch (ks::os::LoadSocketLibrary(startup_error)) {
        case ks::os::SocketLibraryState::kMissing:
            return nullptr;
        case ks::os::SocketLibraryState::kStartupFailed: {
            // Reported to the caller: a library never opens a window.
            const std::string number = std::to_string(startup_error);
            RegisterCommError(hMsgQueue, "KESTRUM - INET Startup Error ", number.c_str());
            return nullptr;
        }
        case ks::os::SocketLibraryState::kReady:
            break;
    }
    DBCHANDLE env = AllocEnvironment(Space(), hMsgQueue);
    if (env == nullptr) {
        ks::os::UnloadSocketLibrary();
    }
    return env;
}

DBCRETURN INETFreeEnvS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv) {
    // Unload only when an environment was really freed; a refused handle never had a load of its
    // own to return.
    if (FreeEnvironment(Space(), hMsgQueue, hEnv, kInetModule)) {
        ks::os::UnloadSocketLibrary();
    }
    return Code(hMsgQueue);
}

// Reserves the entry first, with Resolve run as part of that, then connects and only then stores
// the socket in the entry. Until Keep runs, `conn` owns the socket and the error paths close it.
DBCHANDLE INETConnectS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr,
                       DBCLEN cConnStr) {
    HS_SHMSPACE<InetData>& space = Space();
    CONNDATA conn;
    const int number = ChildEntry(space, hMsgQueue, hEnv, kConnection, [&] {
        return Resolve(hMsgQueue, ConnStr, cConnStr, false, conn);
    });
    // Resolve may already have opened the socket when no entry results, so it is closed here.
    if (number == 0) {
        ks::os::CloseSocket(conn.socket);
        return nullptr;
    }
    // Gives unsent data up to 60 seconds to leave when the socket is closed. The options are set
    // before connecting, so they hold from the connection's first moment.
    ks::os::SetSocketLinger(conn.socket, kLingerSeconds);
    ks::os::SetSocketUnbuffered(conn.socket);
    ks::os::SetSocketKeepAlive(conn.socket, kDeadServerProbing);
    if (!ks::os::ConnectSocket(conn.socket, conn.addr)) {
        // The socket is closed through `conn` and the entry freed separately, since the entry does
        // not hold the socket yet.
        FailStep(hMsgQueue, "(connect): ", conn.socket);
        HandleFree(hMsgQueue, space, number);
        return nullptr;
    }
    Keep(*HandlePointer(hMsgQueue, space, number), conn);
    return ToHandle(number);
}

DBCRETURN INETDisconnectS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect) {
    HS_SHMSPACE<InetData>& space = Space();
    InetData* data = CheckHandle(hMsgQueue, space, ToNumber(hConnect), kConnection);
    if (data != nullptr) {
        // The flag goes up before the close, so a send or receive that fails because of it sees an
        // intended end and registers no socket error.
        data->fterminate.Set();
        // The entry forgets the socket as it is closed, so nothing that handles the entry later
        // can close a reused number.
        ks::os::CloseSocket(std::exchange(data->channel, kNoSocket));
        HandleFree(hMsgQueue, space, ToNumber(hConnect));
    }
    return Code(hMsgQueue);
}

// Binding and listening happen while the entry is being made, so a port in use yields no handle.
// The accept thread starts last, once the entry is complete.
DBCHANDLE INETListenS(DBCHANDLE hMsgQueue, DBCHANDLE hEnv, const KSCHAR_T* ConnStr, DBCLEN cConnStr,
                      COMMCLIENTPROC ClientProc, void* Parm) {
    HS_SHMSPACE<InetData>& space = Space();
    CONNDATA conn;
    const int number = ChildEntry(space, hMsgQueue, hEnv, kListener, [&] {
        if (!Resolve(hMsgQueue, ConnStr, cConnStr, true, conn)) {
            return false;
        }
        // Has to come before the bind, which is where address reuse is decided.
        ks::os::SetSocketReuseAddress(conn.socket);
        // Stops at the first failing step and names it, so no later call disturbs the error that
        // FailStep reads. The backlog is the largest int; the system cuts it to its own limit.
        const char* failed = !ks::os::BindSocket(conn.socket, conn.addr)      ? "(bind): "
                             : !ks::os::ListenSocket(conn.socket, 2147483647) ? "(listen): "
                                                                              : nullptr;
        if (failed != nullptr) {
            // FailStep closes the socket, so `conn` must forget it, or the cleanup after
            // ChildEntry would close it a second time.
            FailStep(hMsgQueue, failed, std::exchange(conn.socket, kNoSocket));
            return false;
        }
        // Reads the address back from the system: after "Port=0" this is where the port really
        // chosen becomes known.
        ks::os::LocalEndpoint(conn.socket, conn.addr);
        return true;
    });
    if (number == 0) {
        ks::os::CloseSocket(conn.socket);
        return nullptr;
    }
    InetData* data = HandlePointer(hMsgQueue, space, number);
    Keep(*data, conn);
    // Set before the copy below is taken, because accepted clients get their procedure and
    // parameter from that copy.
    data->proc = ClientProc;
    data->parm = Parm;
    data->listener = std::make_shared<Listener>();
    InetData listening = *data;
    listening.listener.reset();  // the listener must not own itself
    Listener& listener = *data->listener;
    const bool started = listener.Start(
        [&listener, number, listening] { INETAcceptThreadS(listener, number, listening); });
    if (!started) {
        RegisterTcpError(hMsgQueue,
                         "Unable to start the TCP listener process: ", ks::os::LastSocketError());
        ks::os::CloseSocket(conn.socket);
        HandleFree(hMsgQueue, space, number);
        return nullptr;
    }
    return ToHandle(number);
}

DBCRETURN INETStopS(DBCHANDLE hMsgQueue, DBCHANDLE hListen) {
    // The last argument is this module's way to close the listening socket; kSocketOps serves for
    // the listener's clients.
    StopListener(Space(), hMsgQueue, ToNumber(hListen), kSocketOps,
                 [](InetData& data) { ks::os::CloseSocket(data.channel); });
    return Code(hMsgQueue);
}

// Sends the whole buffer or registers an error. A null or empty buffer, or a connection being
// closed, sends nothing and adds no message here.
DBCRETURN INETSendS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, const void* pBuffer, DBCLEN cbBuffer) {
    InetData* data = CheckHandle(hMsgQueue, Space(), ToNumber(hConnect), kConnection);
    if (data == nullptr || data->fterminate.set() || pBuffer == nullptr || cbBuffer <= 0) {
        return Code(hMsgQueue);
    }
    data->reply_deadline.Restart();  // what comes next answers this request
    const auto* next = static_cast<const char*>(pBuffer);
    DBCLEN left = cbBuffer;
    // With packet_size 1000, 2500 bytes leave as 1000, 1000 and 500, the "more follows" argument
    // being true, true and false. With 0 they leave as one piece of 2500.
    const DBCLEN piece = data->packet_size > 0 ? data->packet_size : cbBuffer;
    while (left > 0) {
        const DBCLEN count = std::min(piece, left);
        // Every piece is a send of its own; all but the last may wait for
        // the next one to fill the segment, the last leaves at once.
        if (!ks::os::SendAll(data->channel, next, static_cast<std::size_t>(count), left > count)) {
            // A failure caused by the connection's own closing is not reported. Pieces sent before
            // a failure are not taken back.
            if (!data->fterminate.set()) {
                RegisterTcpError(hMsgQueue, "(send): ", ks::os::LastSocketError());
            }
            break;
        }
        next += count;
        left -= count;
    }
    return Code(hMsgQueue);
}

// Makes at most one read, so it may deliver fewer bytes than asked for; a caller wanting a full
// message has to call again. The count is positive for data, 0 for a time-out or the end, -1 for a
// socket error.
DBCRETURN INETReceiveS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, void* pBuffer, DBCLEN cbBufferMax,
                       DBCLEN* pcbBuffer) {
    DBCLEN count = 0;
    InetData* data = CheckHandle(hMsgQueue, Space(), ToNumber(hConnect), kConnection);
    if (data == nullptr) {
        return Code(hMsgQueue);
    }
    if (data->fterminate.set()) {
        DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
    } else {
        const int ready = WaitForData(*data);
        // Stays negative when the wait itself fails, which leads into the same error branch as a
        // failed read.
        std::ptrdiff_t received = -1;
        if (ready == 0) {
            RegisterCommError(hMsgQueue, kReceiveTimeoutText);
        } else if (ready > 0) {
            // A negative size would become a huge one in the conversion to size_t, hence the floor
            // of 0.
            received = ks::os::ReceiveSome(data->channel, pBuffer,
                                           static_cast<std::size_t>(std::max(cbBufferMax, 0)));
        }
        if (ready != 0 && received <= 0) {
            // A read of 0 bytes is the peer's orderly close. That and our own closing are the
            // normal end of data, not errors.
            if (received == 0 || data->fterminate.set()) {
                DBCRegisterMsgCodeS(hMsgQueue, DBC_NO_DATA);
            } else {
                RegisterTcpError(hMsgQueue, "(recv): ", ks::os::LastSocketError());
                count = -1;
            }
        } else if (received > 0) {
            count = static_cast<DBCLEN>(received);
        }
    }
    if (pcbBuffer != nullptr) {
        *pcbBuffer = count;
    }
    return Code(hMsgQueue);
}

DBCRETURN INETGetPeerAddressS(DBCHANDLE hMsgQueue, DBCHANDLE hConnect, KSCHAR_T* Buffer,
                              DBCLEN cBuffer) {
    // For a client this is the server it connected to; for an accepted connection it is the
    // address taken at accept.
    InetData* data = CheckHandle(hMsgQueue, Space(), ToNumber(hConnect), kConnection);
    if (data != nullptr) {
        const std::string dotted = ks::os::DottedAddress(data->addr.address);
        DBCStrCpyS(hMsgQueue, Buffer, cBuffer, dotted.c_str(), DBC_NTS);
    }
    return Code(hMsgQueue);
}

// Takes listener handles only. The stored port comes from the bound socket, so it is also right
// after "Port=0".
DBCRETURN INETGetListenPortS(DBCHANDLE hMsgQueue, DBCHANDLE hListen, int* Port) {
    InetData* data = CheckHandle(hMsgQueue, Space(), ToNumber(hListen), kListener);
    if (data != nullptr && Port != nullptr) {
        *Port = ks::os::PortFromNetwork(data->addr.port);
    }
    return Code(hMsgQueue);
}
