// What each platform's socket file gives the shared one, and the IPv4
// socket address both platforms lay out alike; included after the
// platform's socket headers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/base/platform/channels/socket.h"

namespace ks::os {

// One send: the count sent, or -1 on error.
std::ptrdiff_t SendSome(SocketHandle socket, const char* data, std::size_t count, bool more);
// The TCP service of a port in network byte order.
bool FindServiceOfPort(std::uint16_t network_port, std::uint16_t& port);

template <typename SockaddrIn>
SockaddrIn ToSockaddr(const Ipv4Endpoint& endpoint, int family) {
    SockaddrIn address{};
    address.sin_family = static_cast<decltype(address.sin_family)>(family);
    address.sin_port = endpoint.port;
    address.sin_addr.s_addr = endpoint.address;
    return address;
}

template <typename SockaddrIn>
Ipv4Endpoint EndpointOf(const SockaddrIn& address) {
    return {static_cast<std::uint32_t>(address.sin_addr.s_addr), address.sin_port};
}

}  // namespace ks::os
