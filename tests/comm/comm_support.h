// Fixtures of the transport tests: queues read as texts, environments and
// listeners that end themselves, and peers on plain sockets.
#pragma once

#include <string>
#include <vector>

#include "lib/base/socket.h"
#include "tests/support/queue_records.h"

namespace ks::test {

// The texts of every record, oldest first; the queue is emptied.
inline std::vector<std::string> Texts(DBCHANDLE queue) {
    std::vector<std::string> texts;
    for (const QueueRecord& record : DrainQueue(queue)) {
        texts.push_back(record.text);
    }
    DBCFreeMsgsS(queue);
    return texts;
}

// A plain socket bound to a free loopback port, listening or not; closed at
// the end of the scope.
class PlainSocketPeer {
  public:
    explicit PlainSocketPeer(bool listening) {
        int error = 0;
        loaded_ = ks::os::LoadSocketLibrary(error) == ks::os::SocketLibraryState::kReady;
        socket_ = ks::os::OpenTcpSocket();
        ks::os::Ipv4Endpoint local;
        ks::os::ParseDottedAddress("127.0.0.1", local.address);
        ks::os::BindSocket(socket_, local);
        if (listening) {
            ks::os::ListenSocket(socket_, 16);
        }
        ks::os::LocalEndpoint(socket_, local);
        port_ = ks::os::PortFromNetwork(local.port);
    }
    ~PlainSocketPeer() {
        ks::os::CloseSocket(socket_);
        if (loaded_) {
            ks::os::UnloadSocketLibrary();
        }
    }
    PlainSocketPeer(const PlainSocketPeer&) = delete;
    PlainSocketPeer& operator=(const PlainSocketPeer&) = delete;
    int port() const { return port_; }
    ks::os::SocketHandle socket() const { return socket_; }

  private:
    bool loaded_ = false;
    ks::os::SocketHandle socket_ = ks::os::kNoSocket;
    int port_ = 0;
};

}  // namespace ks::test
