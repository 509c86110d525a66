// A loopback TCP server for the fuzz targets of reply decoders: every client
// it accepts gets the reply set last, then the connection closes. A client
// that sends first is heard first (what has arrived is dropped), so that
// the close does not reset the connection before the reply is read.
#pragma once

#include <mutex>
#include <string>

#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::fuzz {

class LoopbackReply {
  public:
    explicit LoopbackReply(bool client_sends_first)
        : client_sends_first_(client_sends_first),
          queue_(DBCCreateMsgQueueS(nullptr)),
          env_(COMMAllocEnvS(queue_, "ConnectionPooling=No", DBC_NTS)),
          listener_(COMMListenS(queue_, env_, "Protocol=TCP;Host=127.0.0.1;Port=0", DBC_NTS, &Serve,
                                this)) {
        int port = 0;
        COMMGetListenPortS(queue_, listener_, &port);
        connect_ = "Protocol=TCP;Host=127.0.0.1;Port=" + std::to_string(port);
    }
    const std::string& connect() const { return connect_; }
    void Set(std::string bytes) {
        std::lock_guard guard(lock_);
        reply_ = std::move(bytes);
    }

  private:
    static void Serve(DBCHANDLE connection, void* self) {
        auto* server = static_cast<LoopbackReply*>(self);
        const std::string bytes = [server] {
            std::lock_guard guard(server->lock_);
            return server->reply_;
        }();
        DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
        if (server->client_sends_first_) {
            char sink[512];
            DBCLEN got = 0;
            COMMRawReceiveS(queue, connection, sink, sizeof sink, &got);
        }
        COMMSendS(queue, connection, bytes.data(), static_cast<DBCLEN>(bytes.size()));
        COMMSendS(queue, connection, nullptr, 0);
        DBCDestroyMsgQueueS(queue);
    }

    bool client_sends_first_;
    std::mutex lock_;
    std::string reply_;
    DBCHANDLE queue_;
    DBCHANDLE env_;
    DBCHANDLE listener_;
    std::string connect_;
};

}  // namespace ks::fuzz
