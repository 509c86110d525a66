// unity: alone
// IPv4 stream sockets on Windows: WinSock bound at run time, its entries looked up by name.
#include <winsock2.h>
// winsock2.h first: windows.h would bring the old winsock.h otherwise.
#include <windows.h>
// mstcpip.h after winsock2.h: it builds on its types.
#include <mstcpip.h>

#include <cstring>
#include <mutex>

#include "lib/base/platform/process/dynlib.h"
#include "lib/base/platform/nativehandle.h"
#include "lib/base/platform/channels/socket.h"
#include "lib/base/platform/channels/socket_platform.h"
#include "lib/base/platform/writeall.h"

namespace ks::os {
namespace {

// The entries of the library, looked up by name. Every one is required
// except WSAStringToAddressA and gethostbyname, of which one is enough, and
// getsockname, which only reading back a listener's port needs, and
// WSAIoctl, which only the older form of the keep-alive timings needs.
struct WinSock {
    // Owns the loaded DLL that the pointers below lead into; they are valid only while it stays
    // loaded.
    DynamicLibrary library;
    // Successful loads not yet matched by an unload. Read and changed only under LibraryMutex.
    int usage = 0;
    // True once WSAStartup has succeeded, so that WSACleanup is called only to match it.
    bool started = false;
    decltype(&::WSAGetLastError) WSAGetLastError = nullptr;
    decltype(&::WSASetLastError) WSASetLastError = nullptr;
    decltype(&::WSAStartup) WSAStartup = nullptr;
    decltype(&::WSACleanup) WSACleanup = nullptr;
    decltype(&::WSAStringToAddressA) WSAStringToAddressA = nullptr;
    decltype(&::gethostbyname) gethostbyname = nullptr;
    decltype(&::inet_addr) inet_addr = nullptr;
    decltype(&::getservbyname) getservbyname = nullptr;
    decltype(&::getservbyport) getservbyport = nullptr;
    decltype(&::socket) socket = nullptr;
    decltype(&::bind) bind = nullptr;
    decltype(&::listen) listen = nullptr;
    decltype(&::shutdown) shutdown = nullptr;
    decltype(&::closesocket) closesocket = nullptr;
    decltype(&::accept) accept = nullptr;
    decltype(&::connect) connect = nullptr;
    decltype(&::recv) recv = nullptr;
    decltype(&::select) select = nullptr;
    decltype(&::send) send = nullptr;
    decltype(&::setsockopt) setsockopt = nullptr;
    decltype(&::htons) htons = nullptr;
    decltype(&::ioctlsocket) ioctlsocket = nullptr;
    decltype(&::getsockname) getsockname = nullptr;
    decltype(&::WSAIoctl) WSAIoctl = nullptr;
};

// The one table that all functions here share. Only loading and unloading take the mutex; the
// socket calls read the entries without it. A load must therefore have returned kReady before the
// first socket call, and the last unload must come after the final one.
WinSock& Library() {
    static auto* library = new WinSock;  // lives as long as the process
    return *library;
}

// Serialises loading and unloading, so that two threads cannot both bind the library, or one
// unload it while the other is counting itself in. Like the table, it is never destroyed, so it
// can still be used while the process exits.
std::mutex& LibraryMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

// The type of `entry` supplies the function's signature, so each lookup is cast to the matching
// declaration of winsock2.h. A missing name leaves the entry null.
template <typename Function>
bool Find(DynamicLibrary& library, const char* name, Function& entry) {
    entry = library.FindFunction<Function>(name);
    return entry != nullptr;
}

bool FindEntries(WinSock& ws) {
    DynamicLibrary& l = ws.library;
    // The chain stops at the first missing name and leaves later entries null, so the table is
    // usable only when this function returns true.
    const bool required =
        Find(l, "WSAGetLastError", ws.WSAGetLastError) &&
        Find(l, "WSASetLastError", ws.WSASetLastError) && Find(l, "WSAStartup", ws.WSAStartup) &&
        Find(l, "WSACleanup", ws.WSACleanup) && Find(l, "inet_addr", ws.inet_addr) &&
        Find(l, "getservbyname", ws.getservbyname) && Find(l, "getservbyport", ws.getservbyport) &&
        Find(l, "socket", ws.socket) && Find(l, "bind", ws.bind) && Find(l, "listen", ws.listen) &&
        Find(l, "shutdown", ws.shutdown) && Find(l, "closesocket", ws.closesocket) &&
        Find(l, "accept", ws.accept) && Find(l, "connect", ws.connect) &&
        Find(l, "recv", ws.recv) && Find(l, "select", ws.select) && Find(l, "send", ws.send) &&
        Find(l, "setsockopt", ws.setsockopt) && Find(l, "htons", ws.htons) &&
        Find(l, "ioctlsocket", ws.ioctlsocket);
    // Both lookups run before they are combined. Putting them straight into the || below would
    // skip gethostbyname whenever the first was found, and ResolveHostName would then always fail.
    const bool stringToAddress = Find(l, "WSAStringToAddressA", ws.WSAStringToAddressA);
    const bool hostByName = Find(l, "gethostbyname", ws.gethostbyname);
    // The results of these two are ignored on purpose: their users test the pointer and return
    // false when it is null.
    Find(l, "getsockname", ws.getsockname);
    Find(l, "WSAIoctl", ws.WSAIoctl);
    return required && (stringToAddress || hostByName);
}

// Runs with LibraryMutex held and the entries found. `startup_error` is written only when both
// attempts fail.
SocketLibraryState Start(WinSock& ws, int& startup_error) {
    WSADATA data{};
    if (ws.WSAStartup(0x03E8, &data) == 0) {
        return SocketLibraryState::kReady;
    }
    // WSAStartup fills in the highest version the library supports even when it refuses the one
    // requested, so the second attempt asks for exactly that. Zero means that nothing was
    // reported, and no second attempt is made.
    const WORD highest = data.wHighVersion;
    if (highest != 0 && ws.WSAStartup(highest, &data) == 0) {
        return SocketLibraryState::kReady;
    }
    startup_error = ws.WSAGetLastError();
    return SocketLibraryState::kStartupFailed;
}

SOCKET Native(SocketHandle socket) {
    return ToNative<SOCKET>(socket);
}

sockaddr_in Sockaddr(const Ipv4Endpoint& endpoint) {
    return ToSockaddr<sockaddr_in>(endpoint, AF_INET);
}

bool SetOption(SocketHandle socket, int level, int name, const void* value, int size) {
    // WinSock declares the option value as const char* whatever its real type, hence the cast;
    // `size` tells it how many bytes to read.
    return Library().setsockopt(Native(socket), level, name, static_cast<const char*>(value),
                                size) == 0;
}

}  // namespace

SocketLibraryState LoadSocketLibrary(int& startup_error) {
    startup_error = 0;
    std::lock_guard lock(LibraryMutex());
    WinSock& ws = Library();
    // Already running: only the count rises. After two loads it is 2, the first unload brings it
    // to 1 and changes nothing else, and the second brings it to 0 and unloads.
    if (ws.usage > 0) {
        ++ws.usage;
        return SocketLibraryState::kReady;
    }
    bool loaded = false;
    // The names are tried in order of preference and the first that loads is used.
    for (const char* name : {"WS2_32.DLL", "WSOCK32.DLL", "WSOCK32N.DLL"}) {
        if (ws.library.Load(LibraryFileName(name))) {
            loaded = true;
            break;
        }
    }
    if (!loaded || !FindEntries(ws)) {
        return SocketLibraryState::kMissing;
    }
    const SocketLibraryState state = Start(ws, startup_error);
    if (state != SocketLibraryState::kReady) {
        return state;
    }
    // Reached only after a successful start, so a failed load leaves the count at 0 and a later
    // call goes through binding again.
    ws.started = true;
    ++ws.usage;
    return state;
}

void UnloadSocketLibrary() {
    std::lock_guard lock(LibraryMutex());
    WinSock& ws = Library();
    // A call without a matching load is ignored, which keeps the count from going below zero.
    if (ws.usage == 0 || --ws.usage > 0) {
        return;
    }
    // WSACleanup lies inside the DLL, so it has to run before the library is unloaded.
    if (ws.started) {
        ws.WSACleanup();
    }
    ws.library.Unload();
    // Clears every entry, so that no pointer into the unloaded DLL remains and the next load
    // starts from an empty table.
    ws = WinSock{};
}

int LastSocketError() {
    WinSock& ws = Library();
    // Can be called when nothing is bound, for instance after LoadSocketLibrary returned kMissing
    // for want of a DLL; the answer is then 0.
    return ws.WSAGetLastError != nullptr ? ws.WSAGetLastError() : 0;
}

bool ParseDottedAddress(const std::string& text, std::uint32_t& address) {
    WinSock& ws = Library();
    if (ws.WSAStringToAddressA != nullptr) {
        sockaddr_in parsed{};
        INT size = sizeof parsed;
        // The function takes a non-const pointer although it only reads the text, hence the cast.
        // A nonzero result means that the text was not an address.
        if (ws.WSAStringToAddressA(const_cast<char*>(text.c_str()), AF_INET, nullptr,
                                   reinterpret_cast<sockaddr*>(&parsed), &size) != 0) {
            return false;
        }
        address = parsed.sin_addr.s_addr;
        return true;
    }
    // Fallback for a library without WSAStringToAddressA. inet_addr signals bad text by
    // INADDR_NONE, and its result is already in network byte order.
    const unsigned long value = ws.inet_addr(text.c_str());
    if (value == INADDR_NONE) {
        return false;
    }
    address = static_cast<std::uint32_t>(value);
    return true;
}

bool ResolveHostName(const std::string& name, std::uint32_t& address) {
    WinSock& ws = Library();
    if (ws.gethostbyname == nullptr) {
        return false;
    }
    const hostent* host = ws.gethostbyname(name.c_str());
    // Besides a failed lookup, this turns away a host without addresses and any address that is
    // not 4 bytes long, because exactly 4 bytes are copied below.
    if (host == nullptr || host->h_addr_list == nullptr || host->h_addr_list[0] == nullptr ||
        host->h_length != sizeof address) {
        return false;
    }
    // The host entry belongs to WinSock and is reused by later calls on the thread, so the address
    // is copied out at once.
    std::memcpy(&address, host->h_addr_list[0], sizeof address);
    return true;
}

bool FindServiceByName(const std::string& name, std::uint16_t& port) {
    const servent* found = Library().getservbyname(name.c_str(), "tcp");
    if (found == nullptr) {
        return false;
    }
    // s_port holds the port in network byte order and is passed on without swapping; the entry
    // itself is WinSock's and is not freed.
    port = static_cast<std::uint16_t>(found->s_port);
    return true;
}

bool FindServiceOfPort(std::uint16_t network_port, std::uint16_t& port) {
    // Expects network byte order, which FindServiceByPort has already produced with PortToNetwork
    // after checking the range 1 to 65535.
    const servent* found = Library().getservbyport(network_port, "tcp");
    if (found == nullptr) {
        return false;
    }
    port = static_cast<std::uint16_t>(found->s_port);
    return true;
}

SocketHandle OpenTcpSocket() {
    const SOCKET socket = Library().socket(AF_INET, SOCK_STREAM, 0);
    // Maps WinSock's failure value to kNoSocket, so that callers test one value on both platforms.
    return socket == INVALID_SOCKET ? kNoSocket : FromNative(socket);
}

bool SetSocketLinger(SocketHandle socket, int seconds) {
    linger value{};
    value.l_onoff = 1;
    // The field is 16 bits wide on Windows, so `seconds` has to lie within 0 to 65535. Zero makes
    // closing drop unsent data and reset the connection.
    value.l_linger = static_cast<u_short>(seconds);
    return SetOption(socket, SOL_SOCKET, SO_LINGER, &value, sizeof value);
}

bool SetSocketUnbuffered(SocketHandle socket) {
    const int size = 0;
    const BOOL on = TRUE;
    // The no-delay option is tried only if the buffer size was accepted, so false can mean that
    // neither or just the first is in force.
    return SetOption(socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof size) &&
           SetOption(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool SetSocketReuseAddress(SocketHandle socket) {
    const BOOL on = TRUE;
    return SetOption(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

bool SetSocketKeepAlive(SocketHandle socket, const KeepAlive& timing) {
    // The TCP-level options of Windows 10 (idle, interval, count), which the
    // headers of older kits do not name.
    constexpr int kKeepIdle = 3;
    constexpr int kKeepCount = 16;
    constexpr int kKeepInterval = 17;
    const BOOL on = TRUE;
    if (!SetOption(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on)) {
        return false;
    }
    // All three have to be accepted. If one is refused, those set before it stay set and the older
    // call below supplies idle time and interval again.
    if (SetOption(socket, IPPROTO_TCP, kKeepIdle, &timing.idle_s, sizeof timing.idle_s) &&
        SetOption(socket, IPPROTO_TCP, kKeepInterval, &timing.interval_s,
                  sizeof timing.interval_s) &&
        SetOption(socket, IPPROTO_TCP, kKeepCount, &timing.count, sizeof timing.count)) {
        return true;
    }
    // Older systems take idle time and interval alone (the count is theirs).
    WinSock& ws = Library();
    if (ws.WSAIoctl == nullptr) {
        return false;
    }
    tcp_keepalive values{};
    values.onoff = 1;
    // This call counts in milliseconds where the options above take seconds: an idle time of 60
    // becomes 60000.
    values.keepalivetime = static_cast<ULONG>(timing.idle_s) * 1000;
    values.keepaliveinterval = static_cast<ULONG>(timing.interval_s) * 1000;
    DWORD returned = 0;
    // With no overlapped structure and no completion routine the call finishes before returning.
    // `returned` is still required then, although no output is wanted.
    return ws.WSAIoctl(Native(socket), SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0,
                       &returned, nullptr, nullptr) == 0;
}

bool ConnectSocket(SocketHandle socket, const Ipv4Endpoint& peer) {
    const sockaddr_in address = Sockaddr(peer);
    return Library().connect(Native(socket), reinterpret_cast<const sockaddr*>(&address),
                             sizeof address) == 0;
}

bool BindSocket(SocketHandle socket, const Ipv4Endpoint& local) {
    const sockaddr_in address = Sockaddr(local);
    return Library().bind(Native(socket), reinterpret_cast<const sockaddr*>(&address),
                          sizeof address) == 0;
}

bool ListenSocket(SocketHandle socket, int backlog) {
    return Library().listen(Native(socket), backlog) == 0;
}

SocketHandle AcceptSocket(SocketHandle socket, Ipv4Endpoint& peer) {
    sockaddr_in address{};
    int size = sizeof address;
    const SOCKET client =
        Library().accept(Native(socket), reinterpret_cast<sockaddr*>(&address), &size);
    if (client == INVALID_SOCKET) {
        return kNoSocket;
    }
    peer = EndpointOf(address);
    return FromNative(client);
}

bool LocalEndpoint(SocketHandle socket, Ipv4Endpoint& local) {
    WinSock& ws = Library();
    sockaddr_in address{};
    int size = sizeof address;
    // The entry is optional, so a library without getsockname makes this fail rather than call
    // through a null pointer.
    if (ws.getsockname == nullptr ||
        ws.getsockname(Native(socket), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return false;
    }
    local = EndpointOf(address);
    return true;
}

std::ptrdiff_t SendSome(SocketHandle socket, const char* data, std::size_t count, bool) {
    const int sent =
        Library().send(Native(socket), data, static_cast<int>(TransferPiece(count)), 0);
    return sent == SOCKET_ERROR ? -1 : sent;
}

std::ptrdiff_t ReceiveSome(SocketHandle socket, void* buffer, std::size_t count) {
    // The length is an int here too, so one call may ask for less than the buffer holds; callers
    // must go by the returned count.
    const int received = Library().recv(Native(socket), static_cast<char*>(buffer),
                                        static_cast<int>(TransferPiece(count)), 0);
    return received == SOCKET_ERROR ? -1 : received;
}

int WaitReadable(SocketHandle socket, int timeout_ms) {
    fd_set readable{};
    // On Windows an fd_set is a count followed by an array of handles, not a bit mask, so a single
    // socket is entered directly whatever its value.
    readable.fd_count = 1;
    readable.fd_array[0] = Native(socket);
    timeval limit{};
    // Splits the milliseconds into seconds and microseconds: 2500 gives 2 and 500000. For a
    // negative timeout the result is unused, because select then gets a null limit and waits
    // without end.
    limit.tv_sec = timeout_ms / 1000;
    limit.tv_usec = (timeout_ms % 1000) * 1000;
    const int rc =
        Library().select(0, &readable, nullptr, nullptr, timeout_ms < 0 ? nullptr : &limit);
    return rc == SOCKET_ERROR ? -1 : (rc == 0 ? 0 : 1);
}

void ShutdownSocket(SocketHandle socket) {
    // Leaves the handle itself open; it still has to go to CloseSocket.
    Library().shutdown(Native(socket), SD_BOTH);
}

void CloseSocket(SocketHandle socket) {
    // A handle that was never opened is skipped, so this may run after a failed OpenTcpSocket or
    // AcceptSocket. For a real handle the library must still be loaded, so sockets are closed
    // before the last UnloadSocketLibrary.
    if (socket != kNoSocket) {
        Library().closesocket(Native(socket));
    }
}

}  // namespace ks::os
