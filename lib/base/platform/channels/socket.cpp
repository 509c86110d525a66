// What the sockets of both platforms share: port and address texts, the
// range of a service port, and sending every byte.
#include "lib/base/platform/channels/socket.h"

#include <cstring>

#include "lib/base/platform/channels/socket_platform.h"
#include "lib/base/platform/writeall.h"

namespace ks::os {

// Network byte order: the high byte first in memory.
std::uint16_t PortToNetwork(int number) {
    const auto value = static_cast<std::uint16_t>(number);
    const unsigned char bytes[2] = {static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value)};
    std::uint16_t network = 0;
    std::memcpy(&network, bytes, sizeof network);
    return network;
}

int PortFromNetwork(std::uint16_t port) {
    unsigned char bytes[2];
    std::memcpy(bytes, &port, sizeof bytes);
    return (bytes[0] << 8) | bytes[1];
}

std::string DottedAddress(std::uint32_t address) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
    return std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." +
           std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
}

bool FindServiceByPort(int number, std::uint16_t& port) {
    if (number <= 0 || number > 65535) {
        return false;
    }
    return FindServiceOfPort(PortToNetwork(number), port);
}

bool SendAll(SocketHandle socket, const void* data, std::size_t count, bool more) {
    return WriteEveryByte(data, count, [&](const char* next, std::size_t left) {
        return SendSome(socket, next, left, more);
    });
}

}  // namespace ks::os
