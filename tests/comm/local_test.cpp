// The local channel: named like a pipe, served by the listening side, with
// a busy listener retried, the end of the stream and stopping.
#include "lib/comm/local.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "lib/base/localchannel.h"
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
    const auto start = std::chrono::steady_clock::now();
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

TEST(LocalChannel, StoppingAListenerClosesItsClients) {
    ScopedLocalChannels channels;
    const std::string pipe = ScopedLocalChannels::NewPipeName();
    Waiter waiter;
    ScopedCommEnv env;
    ScopedQueue queue;
    DBCHANDLE listener =
        COMMListenS(queue, env, LocalAt(pipe).c_str(), DBC_NTS, LocalWaitForTheEnd, &waiter);
    ASSERT_NE(listener, nullptr);
    DBCHANDLE connection = COMMConnectS(queue, env, LocalAt(pipe).c_str(), DBC_NTS, nullptr);
    ASSERT_NE(connection, nullptr);
    for (int wait = 0; wait < 1000 && !waiter.started; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(waiter.started);
    EXPECT_EQ(COMMStopS(queue, listener), DBC_SUCCESS);
    EXPECT_EQ(waiter.ended.load(), DBC_NO_DATA);
    char byte = 0;
    EXPECT_EQ(COMMReceiveS(queue, connection, &byte, 1), DBC_NO_DATA);
    COMMDisconnectS(queue, connection);
}

TEST(LocalChannel, ManyClientsAtOnce) {
    ScopedLocalChannels channels;
    const std::string pipe = ScopedLocalChannels::NewPipeName();
    ScopedCommListener echo(LocalAt(pipe), EchoClient);
    EXPECT_EQ(ks::test::ClientsServedIntact(LocalAt(pipe), 64, 1 << 20), 64);
}

}  // namespace
