// The accepting side of the socket and local-channel modules: a thread per client, stopping.
#include "lib/comm/listener.h"

#include <chrono>
#include <memory>

namespace ks::comm {
namespace {

// The listener whose client the calling thread serves, if any.
thread_local const Listener* current_listener = nullptr;

struct ClientStart {
    Listener* listener;
    Listener::Client client;
};

}  // namespace

Listener::~Listener() {
    Stop([] {});
}

bool Listener::Start(std::function<void()> accept_thread) {
    return thread_.Start(std::move(accept_thread));
}

void Listener::Stop(const std::function<void()>& wake) {
    stopping_.store(true);
    const auto wake_clients = [this, &wake] {
        std::lock_guard lock(closing_);
        wake();
    };
    wake_clients();
    thread_.Join();
    const int own = current_listener == this ? 1 : 0;
    // A wake that comes between a client's last look at its end and the
    // start of its read is lost where waking cancels only what is pending
    // (a named pipe's read under Windows): wake again until every client
    // has ended.
    constexpr std::chrono::milliseconds kWakeAgain(100);
    std::unique_lock lock(mutex_);
    while (!clients_ended_.wait_for(lock, kWakeAgain, [this, own] { return clients_ <= own; })) {
        lock.unlock();
        wake_clients();
        lock.lock();
    }
}

void Listener::AcceptLoop(AcceptNext accept, Serve serve, Discard discard) {
    serve_ = std::move(serve);  // read by the client threads
    discard_ = std::move(discard);
    Client client;
    while (!stopping_.load() && accept(stopping_, client)) {
        auto start = std::make_unique<ClientStart>(ClientStart{this, client});
        {
            std::lock_guard lock(mutex_);
            ++clients_;
        }
        if (ks::os::StartDetachedThread(RunClient, 0, start.get())) {
            start.release();  // the client thread owns it now
            continue;
        }
        discard_(client);
        std::lock_guard lock(mutex_);
        --clients_;
        clients_ended_.notify_all();
    }
}

void Listener::RunClient(void* argument) {
    std::unique_ptr<ClientStart> start(static_cast<ClientStart*>(argument));
    Listener* listener = start->listener;
    current_listener = listener;
    listener->serve_(start->client);
    current_listener = nullptr;
    std::lock_guard lock(listener->mutex_);
    --listener->clients_;
    listener->clients_ended_.notify_all();
}

}  // namespace ks::comm
