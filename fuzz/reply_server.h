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

}  // namespace ks::fuzz
