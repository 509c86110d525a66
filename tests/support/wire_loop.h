// A loopback transport connection for tests of wire encoders and decoders:
// the listener's side either sends the bytes it was given and closes (a
// reply, whole or cut short), or, given none, records everything that
// arrives until the client side closes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <string>

#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::test {

// Wire strings joined: each field and its byte 0.
inline std::string WireFields(std::initializer_list<std::string> fields) {
    std::string bytes;
    for (const std::string& field : fields) {
        bytes += field;
        bytes += '\0';
    }
    return bytes;
}

class WireLoop {
  public:
    explicit WireLoop(std::string reply = {}) : reply_(std::move(reply)) {
        env_ = COMMAllocEnvS(queue_, "ConnectionPooling=No", DBC_NTS);
        listener_ =
            COMMListenS(queue_, env_, "Protocol=TCP;Host=127.0.0.1;Port=0", DBC_NTS, &Serve, this);
        int port = 0;
        COMMGetListenPortS(queue_, listener_, &port);
        const std::string connect = "Protocol=TCP;Host=127.0.0.1;Port=" + std::to_string(port);
        connection_ = COMMConnectS(queue_, env_, connect.c_str(), DBC_NTS, nullptr);
    }
    ~WireLoop() {
        Close();
        COMMFreeEnvS(queue_, env_);
        DBCDestroyMsgQueueS(queue_);
    }
    WireLoop(const WireLoop&) = delete;
    WireLoop& operator=(const WireLoop&) = delete;

    // The queue the client side's transport faults go to.
    DBCHANDLE queue() const { return queue_; }
    DBCHANDLE connection() const { return connection_; }
    // Sends what was buffered, closes the client side and waits for the
    // listener: the bytes it received.
    std::string Sent() {
        COMMSendS(queue_, connection_, nullptr, 0);
        if (connection_ != nullptr) {
            COMMDisconnectS(queue_, connection_);
            connection_ = nullptr;
            // The listener's side reads to the end of the stream before the
            // listener is stopped: stopping ends its reads at once.
            std::unique_lock lock(mutex_);
            served_.wait_for(lock, std::chrono::seconds(30), [this] { return ended_; });
        }
        Close();
        std::lock_guard lock(mutex_);
        return received_;
    }

  private:
    void Close() {
        if (connection_ != nullptr) {
            COMMDisconnectS(queue_, connection_);
            connection_ = nullptr;
        }
        if (listener_ != nullptr) {
            COMMStopS(queue_, listener_);
            listener_ = nullptr;
        }
    }

    static void Serve(DBCHANDLE connection, void* self) {
        auto* loop = static_cast<WireLoop*>(self);
        DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
        if (!loop->reply_.empty()) {
            COMMSendS(queue, connection, loop->reply_.data(),
                      static_cast<DBCLEN>(loop->reply_.size()));
            COMMSendS(queue, connection, nullptr, 0);
            DBCDestroyMsgQueueS(queue);
            return;
        }
        char buffer[4096];
        DBCLEN got = 0;
        while (COMMRawReceiveS(queue, connection, buffer, sizeof buffer, &got) == DBC_SUCCESS &&
               got > 0) {
            std::lock_guard lock(loop->mutex_);
            loop->received_.append(buffer, static_cast<std::size_t>(got));
        }
        DBCDestroyMsgQueueS(queue);
        std::lock_guard lock(loop->mutex_);
        loop->ended_ = true;
        loop->served_.notify_all();
    }

    DBCHANDLE queue_ = DBCCreateMsgQueueS(nullptr);
    DBCHANDLE env_ = nullptr;
    DBCHANDLE listener_ = nullptr;
    DBCHANDLE connection_ = nullptr;
    std::string reply_;
    std::mutex mutex_;
    std::condition_variable served_;
    bool ended_ = false;  // the listener's side read to the end
    std::string received_;
};

}  // namespace ks::test
