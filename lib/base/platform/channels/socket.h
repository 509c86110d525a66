// IPv4 stream sockets.
//
// POSIX uses the C library's BSD sockets; Windows binds WinSock at run time
// (LoadSocketLibrary). Error numbers are WinSock's on both platforms (a
// refused connection is 10061), so that texts built from them read the
// same everywhere. Addresses and ports are in network byte order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ks::os {

using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

enum class SocketLibraryState { kReady, kMissing, kStartupFailed };

// Binds and starts the socket library for the process (Windows: "WS2_32.DLL",
// else "WSOCK32.DLL", else "WSOCK32N.DLL"). `startup_error` receives the
// library's error number when it is there but does not start. Every kReady
// is matched by one UnloadSocketLibrary; the last one unloads.
SocketLibraryState LoadSocketLibrary(int& startup_error);
void UnloadSocketLibrary();

// The calling thread's last socket error, as a WinSock number.
int LastSocketError();
// WinSock number of an interrupted call (accept is repeated after it).
inline constexpr int kSocketInterrupted = 10004;

struct Ipv4Endpoint {
    std::uint32_t address = 0;  // 0: any
    std::uint16_t port = 0;
};

// A dotted IPv4 address ("127.0.0.1").
bool ParseDottedAddress(const std::string& text, std::uint32_t& address);
// The first IPv4 address of a host name.
bool ResolveHostName(const std::string& name, std::uint32_t& address);
// The port of a TCP service of the services table, by name or by number.
bool FindServiceByName(const std::string& name, std::uint16_t& port);
bool FindServiceByPort(int number, std::uint16_t& port);
std::uint16_t PortToNetwork(int number);
int PortFromNetwork(std::uint16_t port);
// "a.b.c.d" of an address.
std::string DottedAddress(std::uint32_t address);

SocketHandle OpenTcpSocket();
bool SetSocketLinger(SocketHandle socket, int seconds);
// Every send leaves at once, neither held back to be joined with the next
// nor kept in the library's buffer: Windows sets a send buffer of 0 and no
// delay; POSIX sets no delay only (Linux raises a send buffer of 0 to a few
// kilobytes, which would only throttle large transfers).
bool SetSocketUnbuffered(SocketHandle socket);
bool SetSocketReuseAddress(SocketHandle socket);
// Probing of a quiet connection, so that a peer whose host went away or
// whose connection broke without a close is noticed: the first probe after
// `idle_s` seconds without traffic, then one every `interval_s` seconds, and
// the connection fails (a blocked receive returns an error) after `count`
// unanswered ones. Sent bytes that stay unacknowledged for as long fail it
// too where the platform allows. False when the platform refused the
// timings; probing may then still run with the system's own.
struct KeepAlive {
    int idle_s;
    int interval_s;
    int count;
};
bool SetSocketKeepAlive(SocketHandle socket, const KeepAlive& timing);
bool ConnectSocket(SocketHandle socket, const Ipv4Endpoint& peer);
bool BindSocket(SocketHandle socket, const Ipv4Endpoint& local);
bool ListenSocket(SocketHandle socket, int backlog);
// The next client, kNoSocket on failure.
SocketHandle AcceptSocket(SocketHandle socket, Ipv4Endpoint& peer);
bool LocalEndpoint(SocketHandle socket, Ipv4Endpoint& local);

// Sends every byte, continuing after short sends; never raises SIGPIPE.
// `more` tells that the caller sends more right after, so the bytes may wait
// to leave with those (Linux joins them into full segments; elsewhere they
// leave at once).
bool SendAll(SocketHandle socket, const void* data, std::size_t count, bool more = false);
// One receive: the count, 0 when the peer closed, -1 on error.
std::ptrdiff_t ReceiveSome(SocketHandle socket, void* buffer, std::size_t count);
// Waits until the socket is readable: 1, 0 when `timeout_ms` (negative: no
// limit) passed first, -1 on error.
int WaitReadable(SocketHandle socket, int timeout_ms);
// Ends both directions; a thread blocked on the socket returns.
void ShutdownSocket(SocketHandle socket);
void CloseSocket(SocketHandle socket);

}  // namespace ks::os
