// The wire primitives that the remote ISAM protocol speaks, on one
// connection to a file server: a code byte, strings (NUL-terminated, code
// translated by the connection), longs as decimal strings, raw bytes, and a
// flush that ends a request. The transport provides the real connection;
// tests use a byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace ks::remote {

class IsamWire {
  public:
    virtual ~IsamWire() = default;
    virtual void SendCode(unsigned char code) = 0;
    virtual void SendString(std::string_view text) = 0;
    virtual void SendLong(std::int32_t value) = 0;
    virtual void SendRaw(const char* bytes, std::size_t size) = 0;
    virtual void Flush() = 0;
    // At most `max` characters are kept; the rest of the string is read and dropped.
    virtual void ReceiveString(std::string& text, std::size_t max) = 0;
    // 0 when the receive failed.
    virtual std::int32_t ReceiveLong() = 0;
    virtual void ReceiveRaw(char* bytes, std::size_t size) = 0;
    // Marks a reply that breaks the protocol: the rest of it cannot be
    // trusted, so every later exchange fails too.
    virtual void Break(const char* what) = 0;
    // False once a send or receive failed (the queue's error code).
    virtual bool ok() const = 0;
};

// Opens the connection for a file on a file server (`path` with its server
// part) and sends `handler_name` as the greeting's first string; null when
// no connection can be made. The transport's connector
// (isam_transport.h) is installed from the start; tests may put another.
using IsamConnector = std::unique_ptr<IsamWire> (*)(const char* path, const char* handler_name);
IsamConnector SetIsamConnector(IsamConnector connector);
IsamConnector CurrentIsamConnector();

}  // namespace ks::remote
