// The local channel: named like a pipe, served by the listening side, with
// a busy listener retried, the end of the stream, stopping, and the receive
// time-out against servers that answer late, trickle or stay silent.
#include "lib/comm/local.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include "lib/base/platform/channels/localchannel.h"
#include "lib/comm/comm.h"
#include "tests/comm/comm_support.h"

namespace {

using ks::test::CloseAtOnce;
using ks::test::EchoClient;
using ks::test::ExchangeThroughEcho;
using ks::test::Pattern;
using ks::test::ScopedCommEnv;
using ks::test::ScopedCommListener;
using ks::test::ScopedLocalChannels;
using ks::test::ScopedQueue;
using ks::test::Texts;

std::string LocalAt(const std::string& pipe) {
    return "Protocol=Local;Path=" + pipe;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

TEST(LocalChannel, ExchangesThroughTheListeningSide) {
    ScopedLocalChannels channels;
    const std::string pipe = ScopedLocalChannels::NewPipeName();
    ScopedCommListener echo(LocalAt(pipe), EchoClient);
    ASSERT_NE(echo.get(), nullptr) << ::testing::PrintToString(echo.Texts());
    ScopedCommEnv env;
    ScopedQueue queue;
    DBCHANDLE connection = COMMConnectS(queue, env, LocalAt(pipe).c_str(), DBC_NTS, nullptr);
    ASSERT_NE(connection, nullptr) << ::testing::PrintToString(Texts(queue));
    EXPECT_TRUE(ExchangeThroughEcho(queue, connection, Pattern(300000), 40000));
    char address[8] = "x";
    COMMGetPeerAddressS(queue, connection, address, sizeof address);
    EXPECT_STREQ(address, "") << "only TCP has a peer address";
    COMMDisconnectS(queue, connection);
    EXPECT_TRUE(Texts(queue).empty());
}

TEST(LocalChannel, MissingOrUnservedNamesFailToConnect) {
    ScopedLocalChannels channels;
    ScopedCommEnv env;
    ScopedQueue queue;
    for (const std::string& connect :
         {std::string("Protocol=Local"), LocalAt(ScopedLocalChannels::NewPipeName())}) {
        EXPECT_EQ(COMMConnectS(queue, env, connect.c_str(), DBC_NTS, nullptr), nullptr);
        const std::vector<std::string> texts = Texts(queue);
        ASSERT_EQ(texts.size(), 1u) << connect;
        EXPECT_TRUE(StartsWith(texts[0], "Local connection error (connect): ")) << texts[0];
    }
}

TEST(LocalChannel, ABusyListenerIsWaitedFor) {
    ScopedLocalChannels channels;
    const std::string pipe = ScopedLocalChannels::NewPipeName();
    ks::os::LocalChannelListener server;
    int error = 0;
    ASSERT_TRUE(server.Create(pipe, 1, error)) << error;
    // Fill the listener: clients that do not wait until one is refused.
    std::vector<ks::os::ChannelHandle> waiting;
    bool busy = false;
    for (int n = 0; n < 8 && !busy; ++n) {
        const ks::os::ChannelHandle client = ks::os::OpenLocalChannel(pipe, 0, error);
        busy = client == ks::os::kNoChannel;
        if (!busy) {
            waiting.push_back(client);
        }
    }
    ASSERT_TRUE(busy);
    // Some time later the waiting clients leave and the server starts
    // taking clients (and drops them).
    std::atomic<bool> stopping{false};
    // Counted from before the server's pause begins, so that a slow start
    // of this thread does not shorten the wait measured.
    const auto start = std::chrono::steady_clock::now();
    std::thread serving([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (ks::os::ChannelHandle client : waiting) {
            ks::os::CloseLocalChannel(client);
        }
        int ignored = 0;
        for (;;) {
            const ks::os::ChannelHandle accepted = server.Accept(stopping, ignored);
            if (accepted == ks::os::kNoChannel) {
                break;
            }
            ks::os::CloseLocalChannel(accepted);
        }
    });
    ScopedCommEnv env;
    ScopedQueue queue;
    DBCHANDLE connection = COMMConnectS(queue, env, LocalAt(pipe).c_str(), DBC_NTS, nullptr);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_NE(connection, nullptr) << ::testing::PrintToString(Texts(queue));
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::milliseconds(5000));
    stopping = true;
    serving.join();
    COMMDisconnectS(queue, connection);
}

TEST(LocalChannel, ACloseByThePeerEndsTheStream) {
    ScopedLocalChannels channels;
    const std::string pipe = ScopedLocalChannels::NewPipeName();
    ScopedCommListener server(LocalAt(pipe), CloseAtOnce);
    ScopedCommEnv env;
    ScopedQueue queue;
    DBCHANDLE connection = COMMConnectS(queue, env, LocalAt(pipe).c_str(), DBC_NTS, nullptr);
    char byte = 0;
    EXPECT_EQ(COMMReceiveS(queue, connection, &byte, 1), DBC_NO_DATA);
    DBCFreeMsgsS(queue);
    // Writing into the closed channel fails visibly, never as success.
    const std::string block(100000, 'x');
    for (int round = 0; round < 20 && DBCGetMsgCodeS(queue) == DBC_SUCCESS; ++round) {
        COMMSendS(queue, connection, block.data(), static_cast<DBCLEN>(block.size()));
        COMMSendS(queue, connection, nullptr, 0);
    }
    const std::vector<std::string> texts = Texts(queue);
    ASSERT_FALSE(texts.empty());
    EXPECT_TRUE(StartsWith(texts[0], "Local connection error (send): ")) << texts[0];
    COMMDisconnectS(queue, connection);
}

struct Waiter {
    std::atomic<bool> started{false};
    std::atomic<int> ended{-99};
};

void LocalWaitForTheEnd(DBCHANDLE hConnect, void* parm) {
    auto* waiter = static_cast<Waiter*>(parm);
    waiter->started = true;
    ScopedQueue queue;
    char byte = 0;
    waiter->ended = COMMReceiveS(queue, hConnect, &byte, 1);
}

// Listens on a new pipe with LocalWaitForTheEnd, connects, and returns
// once the listener's side has started.
void ConnectToAWaitingClient(DBCHANDLE queue, DBCHANDLE env, Waiter& waiter,
                             DBCHANDLE& listener, DBCHANDLE& connection) {
    const std::string pipe = ScopedLocalChannels::NewPipeName();
    listener = COMMListenS(queue, env, LocalAt(pipe).c_str(), DBC_NTS, LocalWaitForTheEnd, &waiter);
    ASSERT_NE(listener, nullptr);
    connection = COMMConnectS(queue, env, LocalAt(pipe).c_str(), DBC_NTS, nullptr);
    ASSERT_NE(connection, nullptr);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!waiter.started && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::yield();
    }
    ASSERT_TRUE(waiter.started);
}

TEST(LocalChannel, StoppingAListenerClosesItsClients) {
    ScopedLocalChannels channels;
    Waiter waiter;
    ScopedCommEnv env;
    ScopedQueue queue;
    DBCHANDLE listener = nullptr;
    DBCHANDLE connection = nullptr;
    ASSERT_NO_FATAL_FAILURE(ConnectToAWaitingClient(queue, env, waiter, listener, connection));
    EXPECT_EQ(COMMStopS(queue, listener), DBC_SUCCESS);
    EXPECT_EQ(waiter.ended.load(), DBC_NO_DATA);
    char byte = 0;
    EXPECT_EQ(COMMReceiveS(queue, connection, &byte, 1), DBC_NO_DATA);
    COMMDisconnectS(queue, connection);
}

// The stop may come just before the client's read starts, or while it is
// pending: either way the client ends and the stop returns. Under Windows
// a cancel of a read not yet pending is lost, which once left a stop
// waiting for ever; many rounds meet that moment.
TEST(LocalChannel, AStopEndsAClientWhereverItsReadIs) {
    ScopedLocalChannels channels;
    ScopedCommEnv env;
    ScopedQueue queue;
    constexpr int kRounds = 60;
    int ended = 0;
    for (int round = 0; round < kRounds; ++round) {
        Waiter waiter;
        DBCHANDLE listener = nullptr;
        DBCHANDLE connection = nullptr;
        ASSERT_NO_FATAL_FAILURE(ConnectToAWaitingClient(queue, env, waiter, listener, connection));
        EXPECT_EQ(COMMStopS(queue, listener), DBC_SUCCESS);
        ended += waiter.ended.load() == DBC_NO_DATA ? 1 : 0;
        COMMDisconnectS(queue, connection);
    }
    EXPECT_EQ(ended, kRounds);
}

TEST(LocalChannel, ManyClientsAtOnce) {
    ScopedLocalChannels channels;
    const std::string pipe = ScopedLocalChannels::NewPipeName();
    ScopedCommListener echo(LocalAt(pipe), EchoClient);
    EXPECT_EQ(ks::test::ClientsServedIntact(LocalAt(pipe), 64, 1 << 20), 64);
}

// How a test server answers a one-byte request: after `delay_ms` it sends
// `pieces` bytes, `pause_ms` apart, then waits for the end of the stream.
struct Answer {
    int delay_ms;
    int pieces;
    int pause_ms;
};

// A server answering as told, whose waits end early once the client is done.
class AnsweringServer {
  public:
    explicit AnsweringServer(const Answer& answer) : answer_(answer) {}

    static void Serve(DBCHANDLE hConnect, void* parm) {
        static_cast<AnsweringServer*>(parm)->Answer(hConnect);
    }
    void ClientDone() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
    }

  private:
    // False when the client is done before `ms` passed.
    bool Wait(int ms) {
        std::unique_lock lock(mutex_);
        return !changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; });
    }
    void Answer(DBCHANDLE hConnect) {
        ScopedQueue queue;
        char byte = 0;
        if (COMMReceiveS(queue, hConnect, &byte, 1) != DBC_SUCCESS || !Wait(answer_.delay_ms)) {
            return;
        }
        for (int n = 0; n < answer_.pieces; ++n) {
            if (n > 0 && !Wait(answer_.pause_ms)) {
                return;
            }
            COMMSendS(queue, hConnect, "r", 1);
            if (COMMSendS(queue, hConnect, nullptr, 0) != DBC_SUCCESS) {
                return;
            }
        }
        while (COMMReceiveS(queue, hConnect, &byte, 1) == DBC_SUCCESS) {
        }
    }

    const struct Answer answer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
};

struct Outcome {
    std::vector<std::string> texts;
    std::chrono::milliseconds waited{};
};

// One request through a server answering as told, waiting for `expected`
// bytes of reply (the channels' directory set by the caller).
Outcome AskServer(const std::string& attributes, const Answer& answer, int expected) {
    const std::string pipe = ScopedLocalChannels::NewPipeName();
    AnsweringServer answering(answer);
    ScopedCommListener server(LocalAt(pipe), AnsweringServer::Serve, &answering);
    ScopedCommEnv env;
    ScopedQueue queue;
    Outcome outcome;
    const std::string connect = LocalAt(pipe) + attributes;
    DBCHANDLE connection = COMMConnectS(queue, env, connect.c_str(), DBC_NTS, nullptr);
    if (connection == nullptr) {
        outcome.texts = Texts(queue);
        return outcome;
    }
    COMMSendS(queue, connection, "q", 1);
    COMMSendS(queue, connection, nullptr, 0);
    std::string reply(static_cast<std::size_t>(expected), '\0');
    const auto start = std::chrono::steady_clock::now();
    COMMReceiveS(queue, connection, reply.data(), expected);
    outcome.waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    outcome.texts = Texts(queue);
    if (outcome.texts.empty() && reply != std::string(reply.size(), 'r')) {
        outcome.texts.push_back("reply changed: " + reply);
    }
    answering.ClientDone();
    COMMDisconnectS(queue, connection);
    return outcome;
}

TEST(LocalChannel, AReplyMustBeCompleteWithinTheReceiveTimeout) {
    using std::chrono::milliseconds;
    const std::vector<std::string> kTimedOut{"Timeout reached while waiting for data"};
    struct Case {
        const char* name;
        const char* attributes;
        Answer answer;
        int expected;  // bytes of reply awaited
        std::vector<std::string> texts;
        milliseconds at_least;
        milliseconds below;
    };
    const std::vector<Case> cases = {
        {"silent", ";ReceiveTimeout=1", {0, 0, 0}, 1, kTimedOut, milliseconds(950),
         milliseconds(4000)},
        // Every pause is short, the whole reply is not.
        {"trickle", ";ReceiveTimeout=1", {0, 20, 200}, 20, kTimedOut, milliseconds(950),
         milliseconds(4000)},
        {"prompt, in pieces", ";ReceiveTimeout=1", {0, 3, 100}, 3, {}, milliseconds(150),
         milliseconds(950)},
        // Without a time-out a late reply is waited for.
        {"late, no limit", "", {1200, 1, 0}, 1, {}, milliseconds(1150), milliseconds(6000)},
        {"late, limit 0", ";ReceiveTimeout=0", {1200, 1, 0}, 1, {}, milliseconds(1150),
         milliseconds(6000)},
    };
    // The cases wait in parallel: the test takes as long as the longest.
    ScopedLocalChannels channels;
    std::vector<std::future<Outcome>> outcomes;
    for (const Case& c : cases) {
        outcomes.push_back(std::async(std::launch::async, AskServer, std::string(c.attributes),
                                      std::cref(c.answer), c.expected));
    }
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        // A client that hangs would hold the test for ever: fail it loudly
        // instead (the futures cannot be left behind).
        if (outcomes[n].wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            std::fprintf(stderr, "%s: still waiting for the reply after 30 s\n", c.name);
            std::abort();
        }
        const Outcome outcome = outcomes[n].get();
        EXPECT_EQ(outcome.texts, c.texts);
        EXPECT_GE(outcome.waited, c.at_least);
        EXPECT_LT(outcome.waited, c.below);
    }
}

}  // namespace
