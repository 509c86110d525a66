// Where the fuzz targets of reply decoders get their replies from: in
// memory (fuzz/memory_reply.h), or with KS_FUZZ_LOOPBACK=1 in the
// environment from a real loopback server (fuzz/loopback_reply.h), which
// also runs the socket transport but is a thousand times slower.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/loopback_reply.h"
#include "fuzz/memory_reply.h"
#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::fuzz {

class ReplyServer {
  public:
    // `client_sends_first`: see LoopbackReply.
    explicit ReplyServer(bool client_sends_first) {
        const char* loopback = std::getenv("KS_FUZZ_LOOPBACK");
        if (loopback != nullptr && std::string(loopback) == "1") {
            loopback_ = std::make_unique<LoopbackReply>(client_sends_first);
        } else {
            memory_ = std::make_unique<MemoryReply>();
        }
    }
    const std::string& connect() const {
        return loopback_ ? loopback_->connect() : memory_->connect();
    }
    void Set(std::string bytes) {
        if (loopback_) {
            loopback_->Set(std::move(bytes));
        } else {
            memory_->Set(std::move(bytes));
        }
    }

  private:
    std::unique_ptr<LoopbackReply> loopback_;
    std::unique_ptr<MemoryReply> memory_;
};

// A connection over which `reply` arrives from `server`, with a queue and
// an environment of its own; all are closed when it goes out of scope.
class ReplyConnection {
  public:
    ReplyConnection(ReplyServer& server, std::string reply)
        : queue_(DBCCreateMsgQueueS(nullptr)),
          env_(COMMAllocEnvS(queue_, "ConnectionPooling=No", DBC_NTS)) {
        server.Set(std::move(reply));
        connection_ = COMMConnectS(queue_, env_, server.connect().c_str(), DBC_NTS, nullptr);
    }
    ~ReplyConnection() {
        COMMDisconnectS(queue_, connection_);
        COMMFreeEnvS(queue_, env_);
        DBCDestroyMsgQueueS(queue_);
    }
    ReplyConnection(const ReplyConnection&) = delete;
    ReplyConnection& operator=(const ReplyConnection&) = delete;

    DBCHANDLE queue() const { return queue_; }
    DBCHANDLE connection() const { return connection_; }

  private:
    DBCHANDLE queue_;
    DBCHANDLE env_;
    DBCHANDLE connection_ = nullptr;
};

}  // namespace ks::fuzz
