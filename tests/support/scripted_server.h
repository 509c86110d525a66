// A server that answers every connection with the same bytes:
// it sends them as soon as the client connects and then records what the
// client sends until it disconnects, so that a test sees both the replies
// the client reads and the requests it wrote.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::test {

class ScriptedServer {
  public:
    explicit ScriptedServer(std::string reply) : reply_(std::move(reply)) {
        env_ = COMMAllocEnvS(queue_, nullptr, 0);
        listener_ =
            COMMListenS(queue_, env_, "Protocol=TCP;Host=127.0.0.1;Port=0", DBC_NTS, &Serve, this);
        int port = 0;
        COMMGetListenPortS(queue_, listener_, &port);
        connect_ = "Protocol=TCP;Host=127.0.0.1;Port=" + std::to_string(port);
    }
    ~ScriptedServer() {
        COMMStopS(queue_, listener_);
        COMMFreeEnvS(queue_, env_);
        DBCDestroyMsgQueueS(queue_);
    }
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    const std::string& ConnectString() const { return connect_; }
    // What the client sent, once it has disconnected (at most 20 s later).
    std::string Received() {
        std::unique_lock lock(mutex_);
        served_.wait_for(lock, std::chrono::seconds(20), [this] { return ended_; });
        return received_;
    }

  private:
    static void Serve(DBCHANDLE connection, void* self) {
        auto* server = static_cast<ScriptedServer*>(self);
        DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
        COMMSendS(queue, connection, server->reply_.data(),
                  static_cast<DBCLEN>(server->reply_.size()));
        COMMSendS(queue, connection, nullptr, 0);
        char buffer[4096];
        DBCLEN got = 0;
        while (COMMRawReceiveS(queue, connection, buffer, sizeof buffer, &got) == DBC_SUCCESS &&
               got > 0) {
            std::lock_guard lock(server->mutex_);
            server->received_.append(buffer, static_cast<std::size_t>(got));
        }
        DBCDestroyMsgQueueS(queue);
        std::lock_guard lock(server->mutex_);
        server->ended_ = true;
        server->served_.notify_all();
    }

    std::string reply_;
    DBCHANDLE queue_ = DBCCreateMsgQueueS(nullptr);
    DBCHANDLE env_ = nullptr;
    DBCHANDLE listener_ = nullptr;
    std::string connect_;
    std::mutex mutex_;
    std::condition_variable served_;
    bool ended_ = false;
    std::string received_;
};

}  // namespace ks::test
