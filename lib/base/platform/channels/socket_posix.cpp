// IPv4 sockets on POSIX: BSD sockets, errno as WinSock numbers, sends without SIGPIPE.
#include "lib/base/platform/nativehandle.h"
#include "lib/base/platform/channels/socket.h"
#include "lib/base/platform/channels/socket_platform.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace ks::os {
namespace {

// Carries out IPv4 stream sockets through direct system calls, keeping no state of its own beyond
// the descriptor inside each handle. A client opens a socket, sets its options, connects, then
// sends and receives; a listener binds, listens and accepts, and each accepted handle is used like
// a client's. Small helpers turn handles and endpoints into native form, and addresses and ports
// stay in network byte order throughout. A failing call leaves its reason in errno, which has to
// be translated on the same thread before another call overwrites it.
int Fd(SocketHandle socket) {
    return ToNative<int>(socket);
}

sockaddr_in Sockaddr(const Ipv4Endpoint& endpoint) {
    return ToSockaddr<sockaddr_in>(endpoint, AF_INET);
}

bool SetOption(SocketHandle socket, int level, int name, const void* value, socklen_t size) {
    return setsockopt(Fd(socket), level, name, value, size) == 0;
}

}  // namespace

// The C library needs no binding or startup, so this cannot fail and keeps no count; callers still
// pair it with UnloadSocketLibrary for the sake of Windows.
SocketLibraryState LoadSocketLibrary(int& startup_error) {
    startup_error = 0;
    return SocketLibraryState::kReady;
}

void UnloadSocketLibrary() {}

int LastSocketError() {
    static constexpr std::pair<int, int> kWinSockNumbers[] = {
        {EINTR, 10004},         {EBADF, 10009},        {EACCES, 10013},
        {EFAULT, 10014},        {EINVAL, 10022},       {EMFILE, 10024},
        {EWOULDBLOCK, 10035},   {EINPROGRESS, 10036},  {EALREADY, 10037},
        {ENOTSOCK, 10038},      {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},
        {EPROTOTYPE, 10041},    {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
        {EOPNOTSUPP, 10045},    {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048},
        {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},     {ENETUNREACH, 10051},
        {ENETRESET, 10052},     {ECONNABORTED, 10053}, {ECONNRESET, 10054},
        {ENOBUFS, 10055},       {EISCONN, 10056},      {ENOTCONN, 10057},
        {ESHUTDOWN, 10058},     {ETIMEDOUT, 10060},    {ECONNREFUSED, 10061},
        {ELOOP, 10062},         {ENAMETOOLONG, 10063}, {EHOSTDOWN, 10064},
        {EHOSTUNREACH, 10065},  {EPIPE, 10058},
    };
    // Copied first so that the whole search compares one value. EPIPE and ESHUTDOWN both give
    // 10058, so a send to a closed connection reads the same either way.
    const int error = errno;
    for (const auto& [posix, winsock] : kWinSockNumbers) {
        if (posix == error) {
            return winsock;
        }
    }
    // An errno outside the table goes back as its own POSIX number, so a small result is not a
    // WinSock number.
    return error;
}

bool ParseDottedAddress(const std::string& text, std::uint32_t& address) {
    in_addr parsed{};
    // inet_pton returns 1 only for a full dotted quad, so "127.1" is refused and `address` keeps
    // its old value.
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) {
        return false;
    }
    address = parsed.s_addr;
    return true;
}

bool ResolveHostName(const std::string& name, std::uint32_t& address) {
    addrinfo hints{};
    // Restricting the family to AF_INET is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        // getaddrinfo reports through its return value, not reliably through errno; setting it
        // here makes LastSocketError give 10065 for a failed lookup.
        errno = EHOSTUNREACH;
        return false;
    }
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return true;
}

bool FindServiceByName(const std::string& name, std::uint16_t& port) {
    servent entry{};
    servent* found = nullptr;
    // The reentrant lookup keeps its strings in this buffer instead of storage shared between
    // threads. An entry too large for it makes the call return nonzero, which counts as not found.
    char buffer[1024];
    if (getservbyname_r(name.c_str(), "tcp", &entry, buffer, sizeof buffer, &found) != 0 ||
        found == nullptr) {
        return false;
    }
    port = static_cast<std::uint16_t>(found->s_port);
    return true;
}

bool FindServiceOfPort(std::uint16_t network_port, std::uint16_t& port) {
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    // The port is passed in network byte order, as PortToNetwork produced it. The port handed back
    // is in that order too.
    if (getservbyport_r(network_port, "tcp", &entry, buffer, sizeof buffer, &found) != 0 ||
        found == nullptr) {
        return false;
    }
    port = static_cast<std::uint16_t>(found->s_port);
    return true;
}

SocketHandle OpenTcpSocket() {
    // SOCK_CLOEXEC closes the descriptor when the process executes another program, which would
    // otherwise hold the connection open.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? kNoSocket : fd;
}

bool SetSocketLinger(SocketHandle socket, int seconds) {
    linger value{};
    // With l_onoff set, closing waits up to `seconds` for unsent data; 0 seconds drops that data
    // and resets the connection.
    value.l_onoff = 1;
    value.l_linger = seconds;
    return SetOption(socket, SOL_SOCKET, SO_LINGER, &value, sizeof value);
}

bool SetSocketUnbuffered(SocketHandle socket) {
    const int on = 1;
    return SetOption(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool SetSocketReuseAddress(SocketHandle socket) {
    const int on = 1;
    return SetOption(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

bool SetSocketKeepAlive(SocketHandle socket, const KeepAlive& timing) {
    const int on = 1;
    // The time after which unacknowledged data fails the connection equals the full probing time:
    // idle 60, interval 10 and count 3 give 60 + 30 = 90 seconds, passed as 90000 ms.
    const unsigned limit_ms =
        static_cast<unsigned>(timing.idle_s + timing.interval_s * timing.count) * 1000u;
    // The chain stops at the first refusal. Probing is switched on first, so it stays on with the
    // system's timings if a later option is refused.
    return SetOption(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) &&
           SetOption(socket, IPPROTO_TCP, TCP_KEEPIDLE, &timing.idle_s, sizeof timing.idle_s) &&
           SetOption(socket, IPPROTO_TCP, TCP_KEEPINTVL, &timing.interval_s,
                     sizeof timing.interval_s) &&
           SetOption(socket, IPPROTO_TCP, TCP_KEEPCNT, &timing.count, sizeof timing.count) &&
           SetOption(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &limit_ms, sizeof limit_ms);
}

bool ConnectSocket(SocketHandle socket, const Ipv4Endpoint& peer) {
    const sockaddr_in address = Sockaddr(peer);
    int rc;
    do {
        rc = connect(Fd(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool BindSocket(SocketHandle socket, const Ipv4Endpoint& local) {
    const sockaddr_in address = Sockaddr(local);
    // Port 0 lets the system choose a free port, which LocalEndpoint can then read back.
    return bind(Fd(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool ListenSocket(SocketHandle socket, int backlog) {
    return listen(Fd(socket), backlog) == 0;
}

SocketHandle AcceptSocket(SocketHandle socket, Ipv4Endpoint& peer) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    // An accepted socket does not inherit close-on-exec from the listener, hence the flag here. An
    // interrupted accept is not repeated here: the caller sees kNoSocket with kSocketInterrupted.
    const int fd = accept4(Fd(socket), reinterpret_cast<sockaddr*>(&address), &size, SOCK_CLOEXEC);
    if (fd < 0) {
        return kNoSocket;
    }
    peer = EndpointOf(address);
    return fd;
}

bool LocalEndpoint(SocketHandle socket, Ipv4Endpoint& local) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (getsockname(Fd(socket), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return false;
    }
    local = EndpointOf(address);
    return true;
}

std::ptrdiff_t SendSome(SocketHandle socket, const char* data, std::size_t count, bool more) {
    // MSG_NOSIGNAL turns a send to a closed connection into an EPIPE error instead of a signal
    // that would end the process by default.
    const int flags = MSG_NOSIGNAL | (more ? MSG_MORE : 0);
    ssize_t sent;
    do {
        // The result may be less than `count`; SendAll continues with the rest.
        sent = send(Fd(socket), data, count, flags);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

std::ptrdiff_t ReceiveSome(SocketHandle socket, void* buffer, std::size_t count) {
    ssize_t received;
    do {
        // `count` should be above 0, because a receive of zero bytes also returns 0 and would read
        // as a closed peer.
        received = recv(Fd(socket), buffer, count, 0);
    } while (received < 0 && errno == EINTR);
    return received;
}

int WaitReadable(SocketHandle socket, int timeout_ms) {
    pollfd entry{Fd(socket), POLLIN, 0};
    int rc;
    do {
        rc = poll(&entry, 1, timeout_ms < 0 ? -1 : timeout_ms);
    } while (rc < 0 && errno == EINTR);
    // A hang-up or socket error also makes poll return 1, so "readable" means that the next
    // receive will not block, not that data is there.
    return rc < 0 ? -1 : (rc == 0 ? 0 : 1);
}

void ShutdownSocket(SocketHandle socket) {
    // The descriptor stays open, so its number cannot be reused while another thread is still
    // returning from a call on it; CloseSocket releases it afterwards.
    shutdown(Fd(socket), SHUT_RDWR);
}

void CloseSocket(SocketHandle socket) {
    // Lets cleanup code pass a handle that was never opened. The caller's copy is not reset, so a
    // handle must be closed once only.
    if (socket != kNoSocket) {
        close(Fd(socket));
    }
}

}  // namespace ks::os
