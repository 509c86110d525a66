// The accepting side shared by the socket and local-channel modules: the
// module's accept thread runs AcceptLoop, which serves each client on a
// thread of its own.
//
// Stop ends the accept loop and waits until every client thread has ended,
// so that after it returns no client procedure runs any more. The module
// wakes the clients that are blocked in a receive (the `wake` callback),
// and a client that registers itself after that sees stopping() set.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "lib/base/platform/threads/thread.h"

namespace ks::comm {

class Listener {
  public:
    // A client's channel: a socket or pipe handle and, for sockets, the
    // peer's address.
    struct Client {
        std::intptr_t handle = -1;
        std::uint32_t address = 0;
        std::uint16_t port = 0;
    };
    // Waits for the next client; false ends the loop (failure or stopping).
    using AcceptNext = std::function<bool(const std::atomic<bool>& stopping, Client& client)>;
    // Serves one client on its own thread and closes its channel.
    using Serve = std::function<void(const Client& client)>;
    // Closes a client that cannot be served.
    using Discard = std::function<void(const Client& client)>;

    Listener() = default;
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Starts the module's accept thread.
    bool Start(std::function<void()> accept_thread);
    // Run by the accept thread: accepts clients until `accept` fails or the
    // listener stops; each is served on a thread of its own (`discard`
    // closes one whose thread cannot start).
    void AcceptLoop(AcceptNext accept, Serve serve, Discard discard);
    // Sets stopping(), calls `wake`, waits for the accept thread and for the
    // client threads (all but the calling one, when a client stops it),
    // calling `wake` again every 100 ms while a client has not ended.
    void Stop(const std::function<void()>& wake);
    bool stopping() const { return stopping_.load(); }
    // Held while a client's channel is closed and while Stop's `wake` runs,
    // so that waking never touches a channel number already reused.
    std::mutex& closing() { return closing_; }

  private:
    static void RunClient(void* argument);

    Serve serve_;
    Discard discard_;
    std::atomic<bool> stopping_{false};
    ks::os::Thread thread_;
    std::mutex mutex_;
    std::mutex closing_;
    std::condition_variable clients_ended_;
    int clients_ = 0;
};

}  // namespace ks::comm
