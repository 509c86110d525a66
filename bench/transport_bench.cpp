// Speed of the transport beside plain channels doing the same work in the
// same run: round trips of a 100-byte request and reply, and one transfer of
// 64 MB answered by one byte, over TCP loopback and over the local channel.
//
// "plain" is the platform layer alone (lib/base/platform/channels/socket.h, localchannel.h),
// one system call per message; "transport" goes through the facade's
// buffers and handle spaces. Prints the figures and their ratios.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/channels/localchannel.h"
#include "lib/base/platform/process/process.h"
#include "lib/base/platform/channels/socket.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"

namespace {

constexpr std::size_t kMessage = 100;
constexpr int kRoundTrips = 20000;
// 67,108,864 bytes, exactly 1,024 chunks of kChunk. It must stay a multiple: the client sends
// whole chunks, while the server stops counting at this very number.
constexpr std::uint64_t kBulk = 64ull << 20;
constexpr std::size_t kChunk = 65536;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Figures {
    double round_trips_per_s = 0;
    double mb_per_s = 0;
};

// A byte stream as the measurements see it: read some, write all.
struct Stream {
    // Returns the number of bytes got, which may be fewer than asked; 0 or less means the end or a
    // failure.
    std::function<std::ptrdiff_t(void*, std::size_t)> read;
    std::function<bool(const void*, std::size_t)> write;
    // Does nothing unless replaced: the plain streams keep this default, and the transport stream
    // sets its own.
    std::function<void()> flush = [] {};

    // One message may arrive in pieces: 100 bytes can come as 60 and then 40. On false the buffer
    // may be partly filled.
    bool ReadExactly(void* buffer, std::size_t count) {
        auto* next = static_cast<char*>(buffer);
        while (count > 0) {
            const std::ptrdiff_t got = read(next, count);
            if (got <= 0) {
                return false;
            }
            next += got;
            count -= static_cast<std::size_t>(got);
        }
        return true;
    }
};

// The serving side of both measurements; the first byte names the one.
void Serve(Stream& stream) {
    // 'R' asks for the echo; any other byte leads to the bulk transfer. A client that leaves
    // before sending it ends the call.
    char mode = 0;
    if (!stream.ReadExactly(&mode, 1)) {
        return;
    }
    std::vector<char> buffer(kChunk);
    if (mode == 'R') {
        // The number of round trips is not known here; the loop ends when the client's side is
        // closed or shut down.
        while (stream.ReadExactly(buffer.data(), kMessage)) {
            stream.write(buffer.data(), kMessage);
            stream.flush();
        }
        return;
    }
    std::uint64_t left = kBulk;
    while (left > 0) {
        const std::ptrdiff_t got =
            stream.read(buffer.data(), std::min<std::uint64_t>(left, kChunk));
        if (got <= 0) {
            return;
        }
        left -= static_cast<std::uint64_t>(got);
    }
    // Sent only when all bytes have arrived, so the client's time covers the delivery and not just
    // the handing over.
    stream.write("!", 1);
    stream.flush();
}

// The client side; `open` makes a new stream for each measurement.
Figures Measure(const std::function<Stream()>& open) {
    // Figures not reached stay 0: a failed round trip returns before the bulk transfer is even
    // tried, and a failed bulk transfer still keeps the round trip rate.
    Figures figures;
    std::vector<char> buffer(kChunk, 'x');
    {
        // The stream is opened and the mode byte written before the clock starts. That byte is not
        // flushed by itself, so a buffering stream may carry it along with the first message.
        Stream stream = open();
        stream.write("R", 1);
        const auto start = Clock::now();
        for (int n = 0; n < kRoundTrips; ++n) {
            stream.write(buffer.data(), kMessage);
            // Without the flush a buffered request could stay on this side while both ends wait
            // for each other.
            stream.flush();
            if (!stream.ReadExactly(buffer.data(), kMessage)) {
                std::fprintf(stderr, "round trip %d failed\n", n);
                return figures;
            }
        }
        figures.round_trips_per_s = kRoundTrips / Seconds(start);
    }
    {
        Stream stream = open();
        stream.write("B", 1);
        const auto start = Clock::now();
        for (std::uint64_t sent = 0; sent < kBulk; sent += kChunk) {
            stream.write(buffer.data(), kChunk);
        }
        // Pushes out what may still be buffered; the server answers only after the last byte.
        stream.flush();
        char ack = 0;
        if (!stream.ReadExactly(&ack, 1)) {
            std::fprintf(stderr, "bulk transfer failed\n");
            return figures;
        }
        // Megabytes are 2^20 bytes, so 64 of them in 0.05 s give 1,280 MB/s.
        figures.mb_per_s = static_cast<double>(kBulk >> 20) / Seconds(start);
    }
    return figures;
}

// ---- through the transport ----

struct Queue {
    DBCHANDLE handle = DBCCreateMsgQueueS(nullptr);
    ~Queue() { DBCDestroyMsgQueueS(handle); }
};

// The functions hold copies of the two handles but own neither, so the queue and the connection
// must outlive the stream.
Stream TransportStream(DBCHANDLE queue, DBCHANDLE connection) {
    Stream stream;
    stream.read = [queue, connection](void* buffer, std::size_t count) -> std::ptrdiff_t {
        // `got` starts at 0, so a receive that delivers nothing reads as the end of the stream,
        // and the return code need not be looked at.
        DBCLEN got = 0;
        COMMRawReceiveS(queue, connection, buffer, static_cast<DBCLEN>(count), &got);
        return got;
    };
    stream.write = [queue, connection](const void* data, std::size_t count) {
        return COMMSendS(queue, connection, data, static_cast<DBCLEN>(count)) == DBC_SUCCESS;
    };
    // A send of no data is the flush: it moves out what earlier sends left in the buffer.
    stream.flush = [queue, connection] { COMMSendS(queue, connection, nullptr, 0); };
    return stream;
}

// The listener's callback for a connection. It makes a queue of its own instead of sharing the one
// of the measuring side, which is in use at the same time.
void ServeTransport(DBCHANDLE hConnect, void*) {
    Queue queue;
    Stream stream = TransportStream(queue.handle, hConnect);
    Serve(stream);
}

Figures MeasureTransport(const std::string& listen, const std::string& connect) {
    Queue queue;
    // With pooling off, each measurement gets a connection of its own. The server reads a mode
    // byte only at the start, so a connection reused from the first measurement would still be
    // echoing.
    DBCHANDLE env = COMMAllocEnvS(queue.handle, "ConnectionPooling=No", DBC_NTS);
    DBCHANDLE listener =
        COMMListenS(queue.handle, env, listen.c_str(), DBC_NTS, ServeTransport, nullptr);
    int port = 0;
    COMMGetListenPortS(queue.handle, listener, &port);
    const std::string target =
        connect + (port != 0 ? ";Host=127.0.0.1;Port=" + std::to_string(port) : "");
    std::vector<DBCHANDLE> connections;
    // A Stream does not close its connection, so the handles are collected here and disconnected
    // once both measurements are done.
    const Figures figures = Measure([&] {
        DBCHANDLE connection = COMMConnectS(queue.handle, env, target.c_str(), DBC_NTS, nullptr);
        connections.push_back(connection);
        return TransportStream(queue.handle, connection);
    });
    for (DBCHANDLE connection : connections) {
        COMMDisconnectS(queue.handle, connection);
    }
    COMMFreeEnvS(queue.handle, env);
    return figures;
}

// ---- plain channels ----

// Serves every client of `accept` on a thread of its own until `stopping`.
class PlainServer {
  public:
    // `accept` blocks until a client comes and returns its handle, or -1 to end the accepting
    // thread. `stream` wraps that handle for Serve, and `close` is called with it afterwards.
    PlainServer(std::function<std::intptr_t(const std::atomic<bool>&)> accept,
                std::function<Stream(std::intptr_t)> stream,
                std::function<void(std::intptr_t)> close)
        : thread_([this, accept, stream, close] {
              for (std::intptr_t client; (client = accept(stopping_)) != -1;) {
                  // `clients_` needs no lock: only the accepting thread adds to it, and the
                  // destructor reads it after joining that thread.
                  clients_.emplace_back([client, stream, close] {
                      Stream s = stream(client);
                      Serve(s);
                      close(client);
                  });
              }
          }) {}
    // The order matters: the flag ends the accepting, the first join makes sure that `clients_`
    // grows no more, and then each client thread is joined. An echoing thread ends only when its
    // stream does, so the caller must end its own side of the connections first or this waits
    // forever.
    ~PlainServer() {
        stopping_ = true;
        thread_.join();
        for (auto& client : clients_) {
            client.join();
        }
    }

  private:
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> clients_;
    // Must stay the last member. Members are made in the order of declaration, and this thread
    // uses the other two as soon as it starts.
    std::thread thread_;
};

// The socket stays the caller's. `flush` keeps its empty default, as SendAll is handed each
// message directly.
Stream SocketStream(ks::os::SocketHandle socket) {
    Stream stream;
    stream.read = [socket](void* buffer, std::size_t count) {
        return ks::os::ReceiveSome(socket, buffer, count);
    };
    stream.write = [socket](const void* data, std::size_t count) {
        return ks::os::SendAll(socket, data, count);
    };
    return stream;
}

Figures MeasurePlainTcp() {
    ks::os::SocketHandle listening = ks::os::OpenTcpSocket();
    ks::os::Ipv4Endpoint local;
    ks::os::ParseDottedAddress("127.0.0.1", local.address);
    ks::os::BindSocket(listening, local);
    ks::os::ListenSocket(listening, 16);
    // Reads the bound endpoint back into `local`, which the clients below connect to.
    ks::os::LocalEndpoint(listening, local);
    std::vector<ks::os::SocketHandle> clients;
    Figures figures;
    {
        PlainServer server(
            [listening](const std::atomic<bool>& stopping) -> std::intptr_t {
                // The wait is limited so that `stopping` is looked at again and again; a plain
                // blocking accept would hold up the server's destructor when no further client
                // comes.
                while (!stopping) {
                    if (ks::os::WaitReadable(listening, 100) > 0) {
                        ks::os::Ipv4Endpoint peer;
                        const ks::os::SocketHandle client = ks::os::AcceptSocket(listening, peer);
                        // Set on the accepted end as well as on the connecting one, so requests
                        // and replies are sent under the same setting.
                        ks::os::SetSocketUnbuffered(client);
                        return client;
                    }
                }
                return -1;
            },
            SocketStream, [](std::intptr_t) {});
        figures = Measure([&] {
            ks::os::SocketHandle socket = ks::os::OpenTcpSocket();
            ks::os::SetSocketUnbuffered(socket);
            ks::os::ConnectSocket(socket, local);
            clients.push_back(socket);
            return SocketStream(socket);
        });
        // Has to happen inside this block: the shutdown ends the reads of the echoing thread,
        // which the server's destructor joins at the closing brace. The handles themselves are
        // closed after that.
        for (ks::os::SocketHandle socket : clients) {
            ks::os::ShutdownSocket(socket);
        }
    }
    for (ks::os::SocketHandle socket : clients) {
        ks::os::CloseSocket(socket);
    }
    ks::os::CloseSocket(listening);
    return figures;
}

// The error codes are dropped, since the results of the calls already tell the stream's user of a
// failure.
Stream ChannelStream(ks::os::ChannelHandle channel) {
    Stream stream;
    stream.read = [channel](void* buffer, std::size_t count) {
        int error = 0;
        return ks::os::ReadLocalChannel(channel, buffer, count, error);
    };
    stream.write = [channel](const void* data, std::size_t count) {
        int error = 0;
        return ks::os::WriteLocalChannel(channel, data, count, error);
    };
    return stream;
}

Figures MeasurePlainLocal(const std::string& pipe) {
    // Declared outside the block of the server, whose accepting thread uses it by reference until
    // it is joined.
    ks::os::LocalChannelListener listener;
    int error = 0;
    listener.Create(pipe, 0, error);
    std::vector<ks::os::ChannelHandle> clients;
    Figures figures;
    {
        PlainServer server(
            [&listener](const std::atomic<bool>& stopping) {
                // The flag is handed on to Accept, so the waiting and the stopping are both left
                // to the listener.
                int ignored = 0;
                return listener.Accept(stopping, ignored);
            },
            ChannelStream, ks::os::CloseLocalChannel);
        figures = Measure([&] {
            const ks::os::ChannelHandle channel = ks::os::OpenLocalChannel(pipe, 5000, error);
            clients.push_back(channel);
            return ChannelStream(channel);
        });
        // As with the sockets, the channels are woken before the server is destroyed, so that its
        // threads can finish, and closed only afterwards.
        for (ks::os::ChannelHandle channel : clients) {
            ks::os::WakeLocalChannel(channel);
        }
    }
    for (ks::os::ChannelHandle channel : clients) {
        ks::os::CloseLocalChannel(channel);
    }
    return figures;
}

constexpr int kRuns = 5;

// The two figures are kept separately and may come from different runs: 40,000 and 900 followed by
// 38,000 and 1,000 leave 40,000 and 1,000. A failed run, with its zeros, cannot lower them.
void Keep(Figures& best, const Figures& run) {
    best.round_trips_per_s = std::max(best.round_trips_per_s, run.round_trips_per_s);
    best.mb_per_s = std::max(best.mb_per_s, run.mb_per_s);
}

// The best of kRuns runs of each side, the sides taking turns so that both
// meet the same load of the machine.
void Compare(const char* channel, const std::function<Figures()>& plain_run,
             const std::function<Figures()>& transport_run) {
    Figures plain;
    Figures transport;
    for (int run = 0; run < kRuns; ++run) {
        Keep(plain, plain_run());
        Keep(transport, transport_run());
    }
    std::printf("%-40s %10.0f round trips/s %8.0f MB/s\n",
                (std::string(channel) + ", plain").c_str(), plain.round_trips_per_s,
                plain.mb_per_s);
    std::printf("%-40s %10.0f round trips/s %8.0f MB/s\n",
                (std::string(channel) + ", transport").c_str(), transport.round_trips_per_s,
                transport.mb_per_s);
    // These are rates, so plain stands above: 48,000 against 40,000 round trips give 1.20x, just
    // within the goal, and a larger number means a slower transport.
    std::printf("%-40s %10.2fx %22.2fx   (plain / transport; goal <= 1.2)\n", "  ratio",
                plain.round_trips_per_s / transport.round_trips_per_s,
                plain.mb_per_s / transport.mb_per_s);
}

}  // namespace

int main() {
    int error = 0;
    // Comes before the first socket is opened; the matching unload waits until all comparisons are
    // over.
    ks::os::LoadSocketLibrary(error);
    std::printf("%d round trips of %zu bytes; %llu MB in writes of %zu bytes; best of %d runs\n",
                kRoundTrips, kMessage, static_cast<unsigned long long>(kBulk >> 20), kChunk, kRuns);
    // PacketSize is set to 0 on both ends, listening and connecting. The next comparison leaves it
    // out of both and measures the plain side anew.
    Compare("TCP loopback, PacketSize 0", MeasurePlainTcp, [] {
        return MeasureTransport("Protocol=TCP;Host=127.0.0.1;Port=0;PacketSize=0",
                                "Protocol=TCP;PacketSize=0");
    });
    Compare("TCP loopback, PacketSize 1000 (default)", MeasurePlainTcp,
            [] { return MeasureTransport("Protocol=TCP;Host=127.0.0.1;Port=0", "Protocol=TCP"); });
    const std::string directory = ks::os::CreateTempDirectory("ksbench");
    // Set before the first local channel is made, so that the channels below run with it in place.
    // The directory is removed when they are done.
    ks::os::SetEnv("KESTRUM_LOCAL_DIR", directory);
    // The process id keeps the names of two benchmarks running at once apart. The plain side adds
    // "-plain" so that it never meets the transport's listener.
    const std::string pipe = "\\\\.\\pipe\\ksbench-" + std::to_string(ks::os::ProcessId());
    const std::string local = "Protocol=Local;Path=" + pipe;
    Compare(
        "Local channel", [&] { return MeasurePlainLocal(pipe + "-plain"); },
        [&] { return MeasureTransport(local, local); });
    std::error_code ignored;
    // The overload with an error code does not throw, so a directory that cannot be removed does
    // not spoil a finished benchmark.
    std::filesystem::remove_all(directory, ignored);
    ks::os::UnloadSocketLibrary();
    return 0;
}
