// Fixtures of the transport tests: queues read as texts, environments and
// listeners that end themselves, and peers on plain sockets.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/process/process.h"
#include "lib/base/platform/channels/socket.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/comm/comm.h"
#include "tests/support/channel_directory.h"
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

// A transport environment, freed at the end of the scope.
class ScopedCommEnv {
  public:
    explicit ScopedCommEnv(const char* attributes = nullptr)
        : env_(COMMAllocEnvS(queue_, attributes, DBC_NTS)) {}
    ~ScopedCommEnv() { COMMFreeEnvS(queue_, env_); }
    ScopedCommEnv(const ScopedCommEnv&) = delete;
    ScopedCommEnv& operator=(const ScopedCommEnv&) = delete;
    operator DBCHANDLE() const { return env_; }

  private:
    ScopedQueue queue_;
    DBCHANDLE env_;
};

// A listener of the facade in an environment of its own; stopped, with its
// clients ended, at the end of the scope.
class ScopedCommListener {
  public:
    ScopedCommListener(const std::string& connect, COMMCLIENTPROC proc, void* parm = nullptr)
        : listener_(COMMListenS(queue_, env_, connect.c_str(), DBC_NTS, proc, parm)) {
        COMMGetListenPortS(queue_, listener_, &port_);
    }
    ~ScopedCommListener() { COMMStopS(queue_, listener_); }
    ScopedCommListener(const ScopedCommListener&) = delete;
    ScopedCommListener& operator=(const ScopedCommListener&) = delete;
    DBCHANDLE get() const { return listener_; }
    // A TCP listener's port.
    std::string Port() const { return std::to_string(port_); }
    std::vector<std::string> Texts() { return ks::test::Texts(queue_); }

  private:
    ScopedQueue queue_;
    ScopedCommEnv env_;
    DBCHANDLE listener_;
    int port_ = 0;
};

// A private directory for the local channels of one test (POSIX), and a
// pipe name no other test or process uses.
class ScopedLocalChannels {
  public:
    ScopedLocalChannels() { ks::os::SetEnv("KESTRUM_LOCAL_DIR", directory_.path()); }
    ~ScopedLocalChannels() { ks::os::UnsetEnv("KESTRUM_LOCAL_DIR"); }
    ScopedLocalChannels(const ScopedLocalChannels&) = delete;
    ScopedLocalChannels& operator=(const ScopedLocalChannels&) = delete;
    static std::string NewPipeName() {
        static std::atomic<int> counter{0};
        return "\\\\.\\pipe\\kscomm-" + std::to_string(ks::os::ProcessId()) + "-" +
               std::to_string(++counter);
    }

  private:
    ScopedChannelDirectory directory_;
};

// A pattern of `size` bytes that shows lost, doubled or swapped pieces; `seed`
// tells streams apart.
inline std::string Pattern(std::size_t size, unsigned seed = 0) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>(seed * 31 + i * 7 + i / 251);
    }
    return text;
}

// Closes at once whatever connects.
inline void CloseAtOnce(DBCHANDLE, void*) {}

// The echo protocol of the tests: a request is a 4-byte count (this
// machine's byte order) and that many bytes; the reply is the same bytes.
// The whole request is read before the reply is written, as real servers
// do, so that small pipe buffers never block both sides at once.
inline void EchoClient(DBCHANDLE hConnect, void*) {
    ScopedQueue queue;
    std::vector<char> buffer;
    std::uint32_t count = 0;
    while (COMMReceiveS(queue, hConnect, &count, sizeof count) == DBC_SUCCESS) {
        buffer.resize(count);
        if (COMMReceiveS(queue, hConnect, buffer.data(), static_cast<DBCLEN>(count)) !=
            DBC_SUCCESS) {
            break;
        }
        COMMSendS(queue, hConnect, buffer.data(), static_cast<DBCLEN>(count));
        if (COMMSendS(queue, hConnect, nullptr, 0) != DBC_SUCCESS) {
            break;
        }
    }
}

// Sends one echo request with `data`.
inline void SendEchoRequest(DBCHANDLE queue, DBCHANDLE connection, std::string_view data) {
    const auto count = static_cast<std::uint32_t>(data.size());
    COMMSendS(queue, connection, &count, sizeof count);
    COMMSendS(queue, connection, data.data(), static_cast<DBCLEN>(count));
    COMMSendS(queue, connection, nullptr, 0);
}

// Sends `data` in requests of `piece` bytes and receives each echo; true
// when every byte came back unchanged.
inline bool ExchangeThroughEcho(DBCHANDLE queue, DBCHANDLE connection, const std::string& data,
                                std::size_t piece) {
    std::string back(piece, '\0');
    for (std::size_t at = 0; at < data.size(); at += piece) {
        const std::size_t count = std::min(piece, data.size() - at);
        SendEchoRequest(queue, connection, std::string_view(data).substr(at, count));
        if (COMMReceiveS(queue, connection, back.data(), static_cast<DBCLEN>(count)) !=
                DBC_SUCCESS ||
            back.compare(0, count, data, at, count) != 0) {
            return false;
        }
    }
    return true;
}

// Runs `clients` clients at once, each in an environment of its own, each
// sending `bytes` bytes of its own pattern through an echo listener; the
// number of clients that got every byte back unchanged.
inline int ClientsServedIntact(const std::string& connect, int clients, std::size_t bytes) {
    std::atomic<int> intact{0};
    std::vector<std::thread> threads;
    for (int n = 0; n < clients; ++n) {
        threads.emplace_back([&, n] {
            ScopedCommEnv env;
            ScopedQueue queue;
            DBCHANDLE connection = COMMConnectS(queue, env, connect.c_str(), DBC_NTS, nullptr);
            if (connection != nullptr &&
                ExchangeThroughEcho(queue, connection, Pattern(bytes, static_cast<unsigned>(n)),
                                    65536)) {
                ++intact;
            }
            COMMDisconnectS(queue, connection);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    return intact.load();
}

// The command line that starts the test server program next to this test
// program in `mode`.
inline std::string ChildCommand(const std::string& mode) {
    std::string program = ks::os::ProgramFileName();
    program.erase(program.find_last_of("/\\") + 1);
#ifdef _WIN32
    program += "comm_child.exe";
#else
    program += "comm_child";
#endif
    return "Protocol=DetachedServer;Command=\"" + program + "\" " + mode;
}

}  // namespace ks::test
