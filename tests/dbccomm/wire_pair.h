// Both ends of one TCP connection of the transport facade on loopback: the
// client's, and the server's, which a listener thread holds until the pair
// ends or the server side is closed.
#pragma once

#include <future>
#include <string>

#include "lib/comm/comm.h"
#include "tests/comm/comm_support.h"

namespace ks::test {

class WirePair {
  public:
    WirePair()
        : released_(release_.get_future().share()),
          listener_("Protocol=TCP;Host=127.0.0.1;Port=0", &Hold, this) {
        client_ = COMMConnectS(client_queue_, env_, ConnectString().c_str(), DBC_NTS, nullptr);
        server_ = server_ready_.get_future().get();
    }
    ~WirePair() {
        CloseServer();
        COMMDisconnectS(client_queue_, client_);
    }
    WirePair(const WirePair&) = delete;
    WirePair& operator=(const WirePair&) = delete;

    std::string ConnectString() const {
        return "Protocol=TCP;Host=127.0.0.1;Port=" + listener_.Port();
    }
    DBCHANDLE client() const { return client_; }
    DBCHANDLE server() const { return server_; }
    DBCHANDLE client_queue() const { return client_queue_; }
    DBCHANDLE server_queue() const { return server_queue_; }

    // Flushes the client, closes it and returns every byte the server got.
    std::string SentByClient() {
        COMMSendS(client_queue_, client_, nullptr, 0);
        COMMDisconnectS(client_queue_, client_);
        client_ = nullptr;
        return Drain(server_queue_, server_);
    }
    // The server sends `bytes` and, with `close`, ends its side.
    void ServerSends(const std::string& bytes, bool close) {
        COMMSendS(server_queue_, server_, bytes.data(), static_cast<DBCLEN>(bytes.size()));
        COMMSendS(server_queue_, server_, nullptr, 0);
        if (close) {
            CloseServer();
        }
    }
    void CloseServer() {
        if (!closed_) {
            closed_ = true;
            release_.set_value();
        }
    }
    // Every byte until the stream ends.
    static std::string Drain(DBCHANDLE queue, DBCHANDLE connection) {
        std::string bytes;
        char byte = 0;
        while (COMMReceiveS(queue, connection, &byte, 1) == DBC_SUCCESS) {
            bytes += byte;
        }
        return bytes;
    }

  private:
    static void Hold(DBCHANDLE connection, void* parm) {
        auto* self = static_cast<WirePair*>(parm);
        std::shared_future<void> released = self->released_;
        self->server_ready_.set_value(connection);
        released.wait();
    }

    std::promise<DBCHANDLE> server_ready_;
    std::promise<void> release_;
    std::shared_future<void> released_;
    bool closed_ = false;
    ScopedQueue client_queue_;
    ScopedQueue server_queue_;
    ScopedCommEnv env_;
    ScopedCommListener listener_;
    DBCHANDLE client_ = nullptr;
    DBCHANDLE server_ = nullptr;
};

}  // namespace ks::test
