// The TCP module over real loopback connections: addressing by Host,
// ServerName and Port, refused and silent servers, packet cutting, the end
// of the stream and the listening side.
#include "lib/comm/inet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/comm/comm_support.h"

namespace {

using ks::test::CloseAtOnce;
using ks::test::Pattern;
using ks::test::PlainSocketPeer;
using ks::test::ScopedQueue;
using ks::test::Texts;

// Sends back whatever arrives until the peer closes.
void InetEchoClient(DBCHANDLE hConnect, void*) {
    ScopedQueue queue;
    std::vector<char> buffer(65536);
    DBCLEN count = 0;
    // The end of the stream, an error and an empty receive all end the loop, and with it the
    // client procedure.
    while (INETReceiveS(queue, hConnect, buffer.data(), static_cast<DBCLEN>(buffer.size()),
                        &count) == DBC_SUCCESS &&
           count > 0) {
        // Sends only the `count` bytes just received; the rest of the buffer may hold older data.
        if (INETSendS(queue, hConnect, buffer.data(), count) != DBC_SUCCESS) {
            break;
        }
    }
}

// An environment of the TCP module, freed (its listeners stopped, its
// connections closed) at the end of the scope.
class ScopedInetEnv {
  public:
    ScopedInetEnv() : env_(INETAllocEnvS(queue_)) {}
    ~ScopedInetEnv() { INETFreeEnvS(queue_, env_); }
    // A copy would free the same environment a second time.
    ScopedInetEnv(const ScopedInetEnv&) = delete;
    ScopedInetEnv& operator=(const ScopedInetEnv&) = delete;
    // Lets the object stand wherever a DBCHANDLE is expected. Ownership stays here, so the handle
    // must not be used beyond this scope.
    operator DBCHANDLE() const { return env_; }

  private:
    // Must be declared before env_: members are initialised in this order, and env_ is allocated
    // with this queue.
    ScopedQueue queue_;
    DBCHANDLE env_;
};

// A TCP environment with an echo listener on a free loopback port.
class InetEcho {
  public:
    // Port=0 lets the system choose a free port, so parallel test runs do not collide. The number
    // actually bound is asked for afterwards.
    InetEcho()
        : listener_(INETListenS(queue_, env_, "Host=127.0.0.1;Port=0", DBC_NTS, InetEchoClient,
                                nullptr)) {
        INETGetListenPortS(queue_, listener_, &port_);
    }
    DBCHANDLE env() const { return env_; }
    DBCHANDLE listener() const { return listener_; }
    int port() const { return port_; }
    std::string Port() const { return std::to_string(port_); }

  private:
    ScopedQueue queue_;
    // Must stand before listener_, which is opened in this environment. The listener needs no stop
    // of its own, since freeing the environment ends it.
    ScopedInetEnv env_;
    DBCHANDLE listener_;
    int port_ = 0;
};

// Receives exactly `count` bytes; fewer when the stream ends first.
std::string ReceiveAll(DBCHANDLE queue, DBCHANDLE connection, std::size_t count) {
    std::string received;
    std::vector<char> buffer(65536);
    // TCP keeps no message boundaries: one send may arrive in several pieces, so the pieces are
    // collected until enough bytes are there.
    while (received.size() < count) {
        DBCLEN got = 0;
        // A timeout, an error and the end of the stream are not told apart here; the caller
        // notices them by the short result.
        if (INETReceiveS(queue, connection, buffer.data(), static_cast<DBCLEN>(buffer.size()),
                         &got) != DBC_SUCCESS) {
            break;
        }
        received.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return received;
}

TEST(InetTransport, ConnectsByHostServerNameAndPortNumber) {
    InetEcho echo;
    ASSERT_NE(echo.listener(), nullptr);
    ASSERT_GT(echo.port(), 0);
    const std::string port = ";Port=" + echo.Port();
    // Host wins over ServerName in either order, which the unresolvable name proves, and a Host
    // without a value falls back to ServerName. In the last string the later Port replaces the
    // earlier Port=1.
    for (const std::string& connect :
         {"Host=127.0.0.1" + port, "ServerName=localhost" + port,
          "ServerName=no-such-host.invalid;Host=127.0.0.1" + port,
          "Host=127.0.0.1;ServerName=no-such-host.invalid" + port,
          "Host=;ServerName=127.0.0.1" + port, "Host=127.0.0.1;Port=1" + port}) {
        ScopedQueue queue;
        DBCHANDLE connection = INETConnectS(queue, echo.env(), connect.c_str(), DBC_NTS);
        ASSERT_NE(connection, nullptr) << connect;
        EXPECT_EQ(INETSendS(queue, connection, "ping", 4), DBC_SUCCESS);
        EXPECT_EQ(ReceiveAll(queue, connection, 4), "ping") << connect;
        // Starts as "x", so a call that writes nothing fails the comparison.
        char peer[32] = "x";
        INETGetPeerAddressS(queue, connection, peer, sizeof peer);
        EXPECT_STREQ(peer, "127.0.0.1");
        EXPECT_EQ(INETDisconnectS(queue, connection), DBC_SUCCESS);
        // The queue is new for each connect string, so a message found here belongs to this round
        // alone.
        EXPECT_TRUE(Texts(queue).empty()) << connect;
    }
}

TEST(InetTransport, ServiceNamesComeFromTheServicesTable) {
    ScopedQueue queue;
    ScopedInetEnv env;
    ASSERT_NE(env, nullptr);
    std::uint16_t port = 0;
    // The lookup yields the port in network byte order, so it is converted before it is compared
    // with 80.
    ASSERT_TRUE(ks::os::FindServiceByName("http", port));
    EXPECT_EQ(ks::os::PortFromNetwork(port), 80);
    ASSERT_TRUE(ks::os::FindServiceByPort(80, port));
    EXPECT_EQ(ks::os::PortFromNetwork(port), 80);
}

// Ports in network byte order, addresses as text and the range of service
// ports, alike on both platforms.
TEST(InetTransport, PortsAndAddressesInNetworkOrder) {
    ScopedQueue queue;
    ScopedInetEnv env;  // Windows: the socket library bound
    ASSERT_NE(env, nullptr);
    const struct {
        int port;
        unsigned char high;
        unsigned char low;
    } ports[] = {{0, 0, 0}, {80, 0, 80}, {256, 1, 0}, {0x1F90, 0x1F, 0x90}, {65535, 255, 255}};
    // 0x1F90, for example, must lie in memory as 0x1F followed by 0x90. Copying the bytes out
    // shows their real order whatever the byte order of the machine, which a comparison of
    // integers would hide.
    for (const auto& p : ports) {
        const std::uint16_t network = ks::os::PortToNetwork(p.port);
        unsigned char bytes[2];
        std::memcpy(bytes, &network, sizeof bytes);
        EXPECT_EQ(bytes[0], p.high) << p.port;
        EXPECT_EQ(bytes[1], p.low) << p.port;
        EXPECT_EQ(ks::os::PortFromNetwork(network), p.port);
    }
    for (const char* text : {"0.0.0.0", "127.0.0.1", "10.200.3.255", "255.255.255.255"}) {
        std::uint32_t address = 0;
        ASSERT_TRUE(ks::os::ParseDottedAddress(text, address)) << text;
        EXPECT_EQ(ks::os::DottedAddress(address), text);
    }
    // The 7 is a marker: after the four failed lookups it must still be there, so a failure leaves
    // the output untouched.
    std::uint16_t port = 7;
    for (int number : {-1, 0, 65536, 100000}) {
        EXPECT_FALSE(ks::os::FindServiceByPort(number, port)) << number;
    }
    EXPECT_EQ(port, 7);
}

TEST(InetTransport, UnusablePortsAndHostsFailBeforeConnecting) {
    ScopedQueue queue;
    ScopedInetEnv env;
    struct Case {
        const char* connect;
        const char* message;
    };
    // An unknown service name and numbers outside 1 to 65535 are refused alike, with one message
    // and the same code.
    for (const Case& c : {
             Case{"Host=127.0.0.1;Port=no-such-service-here",
                  "TCP connection error (connect): 10022"},
             Case{"Host=127.0.0.1;Port=70000", "TCP connection error (connect): 10022"},
             Case{"Host=127.0.0.1;Port=-5", "TCP connection error (connect): 10022"},
             Case{"Host=127.0.0.1;Port=0", "TCP connection error (connect): 10022"},
         }) {
        EXPECT_EQ(INETConnectS(queue, env, c.connect, DBC_NTS), nullptr) << c.connect;
        EXPECT_EQ(Texts(queue), std::vector<std::string>{c.message}) << c.connect;
    }
    EXPECT_EQ(INETConnectS(queue, env, "Host=no-such-host.invalid;Port=1", DBC_NTS), nullptr);
    // Only the start of the text is compared, because the code for a failed name lookup is left
    // open here.
    const std::vector<std::string> texts = Texts(queue);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("TCP connection error (connect): ", 0), 0u) << texts[0];
}

TEST(InetTransport, ARefusedPortGives10061) {
    PlainSocketPeer closed(false);
    ScopedQueue queue;
    ScopedInetEnv env;
    const std::string connect = "Host=127.0.0.1;Port=" + std::to_string(closed.port());
    EXPECT_EQ(INETConnectS(queue, env, connect.c_str(), DBC_NTS), nullptr);
    EXPECT_EQ(Texts(queue), std::vector<std::string>{"TCP connection error (connect): 10061"});
}

TEST(InetTransport, ASilentServerTimesOut) {
    PlainSocketPeer silent(true);
    ScopedQueue queue;
    ScopedInetEnv env;
    const std::string connect =
        "Host=127.0.0.1;ReceiveTimeout=1;Port=" + std::to_string(silent.port());
    // The connect succeeds although the test never accepts it: the system completes the handshake
    // for a listening socket by itself. Only the receive then has to wait.
    DBCHANDLE connection = INETConnectS(queue, env, connect.c_str(), DBC_NTS);
    ASSERT_NE(connection, nullptr);
    char buffer[16];
    // Starts at 99, so the 0 expected below proves that the failed receive sets the count.
    DBCLEN count = 99;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(INETReceiveS(queue, connection, buffer, sizeof buffer, &count), DBC_ERROR);
    const auto waited = std::chrono::steady_clock::now() - start;
    // ReceiveTimeout=1 means one second. The lower limit allows 50 ms for timer inaccuracy, and
    // the upper one is wide so that a slow machine does not fail the test.
    EXPECT_GE(waited, std::chrono::milliseconds(950));
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Texts(queue), std::vector<std::string>{"Timeout reached while waiting for data"});
}

TEST(InetTransport, EveryPacketSizeDeliversEveryByteInOrder) {
    InetEcho echo;
    const std::string data = Pattern(50000);
    // Zero and negative sizes are included on purpose: they must neither fail nor lose data.
    for (const char* size : {"PacketSize=0", "PacketSize=1000", "PacketSize=1", "PacketSize=-4",
                             "PacketSize=16192", ""}) {
        ScopedQueue queue;
        const std::string connect = "Host=127.0.0.1;Port=" + echo.Port() + ";" + size;
        DBCHANDLE connection = INETConnectS(queue, echo.env(), connect.c_str(), DBC_NTS);
        ASSERT_NE(connection, nullptr) << size;
        // All 50000 bytes are sent before the first receive, so the echoed data waits in the
        // socket buffers meanwhile. With far more data both sides could block in their sends.
        EXPECT_EQ(INETSendS(queue, connection, data.data(), static_cast<DBCLEN>(data.size())),
                  DBC_SUCCESS);
        EXPECT_EQ(ReceiveAll(queue, connection, data.size()), data) << size;
        INETDisconnectS(queue, connection);
        EXPECT_TRUE(Texts(queue).empty()) << size;
    }
}

TEST(InetTransport, APeerThatClosesEndsTheStreamWith100) {
    ScopedQueue queue;
    ScopedInetEnv env;
    DBCHANDLE listener =
        INETListenS(queue, env, "Host=127.0.0.1;Port=0", DBC_NTS, CloseAtOnce, nullptr);
    int port = 0;
    INETGetListenPortS(queue, listener, &port);
    const std::string connect = "Host=127.0.0.1;Port=" + std::to_string(port);
    DBCHANDLE connection = INETConnectS(queue, env, connect.c_str(), DBC_NTS);
    ASSERT_NE(connection, nullptr);
    char buffer[8];
    DBCLEN count = 99;
    // An orderly close by the peer is no error: the result is DBC_NO_DATA and the count is set to
    // 0.
    EXPECT_EQ(INETReceiveS(queue, connection, buffer, sizeof buffer, &count), DBC_NO_DATA);
    EXPECT_EQ(count, 0);
    // Writing into the closed connection reports an error and never kills
    // the process with a signal.
    const std::string block(100000, 'x');
    // The first sends may still succeed, as the system accepts data until it learns that the peer
    // is gone. An empty queue gives DBC_NO_DATA, so the loop goes on until the first message, for
    // at most 20 rounds.
    for (int round = 0; round < 20 && DBCGetMsgCodeS(queue) == DBC_NO_DATA; ++round) {
        INETSendS(queue, connection, block.data(), static_cast<DBCLEN>(block.size()));
    }
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_ERROR);
    // The first call takes the messages out, and the second shows that nothing stays behind.
    Texts(queue);
    EXPECT_TRUE(Texts(queue).empty());
}

// Shared between the test and the client procedure. `started` is atomic because the test polls it
// while the procedure runs; `ended` can be plain because it is read only after INETStopS has
// waited for the procedure to return.
struct ClientState {
    std::atomic<bool> started{false};
    DBCRETURN ended = -99;
};

// Waits in a receive until the connection is closed under it.
void InetWaitForTheEnd(DBCHANDLE hConnect, void* state) {
    auto* client = static_cast<ClientState*>(state);
    client->started = true;
    ScopedQueue queue;
    char buffer[8];
    DBCLEN count = 0;
    client->ended = INETReceiveS(queue, hConnect, buffer, sizeof buffer, &count);
}

TEST(InetTransport, StoppingAListenerEndsItsClients) {
    // Declared first and so destroyed last: if an assertion leaves the test early, freeing the
    // environment still ends the client procedure before its state goes away.
    ClientState client;  // outlives the listener
    ScopedQueue queue;
    ScopedInetEnv env;
    DBCHANDLE listener =
        INETListenS(queue, env, "Host=127.0.0.1;Port=0", DBC_NTS, InetWaitForTheEnd, &client);
    int port = 0;
    INETGetListenPortS(queue, listener, &port);
    const std::string connect = "Host=127.0.0.1;Port=" + std::to_string(port);
    DBCHANDLE connection = INETConnectS(queue, env, connect.c_str(), DBC_NTS);
    ASSERT_NE(connection, nullptr);
    // Waits up to 5 seconds, 500 times 10 ms, for the client procedure to start. Stopping earlier
    // could leave `ended` at -99.
    for (int wait = 0; wait < 500 && !client.started; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(client.started);
    EXPECT_EQ(INETStopS(queue, listener), DBC_SUCCESS);
    EXPECT_EQ(client.ended, DBC_NO_DATA) << "the client procedure has returned when Stop does";
    char buffer[8];
    DBCLEN count = 99;
    // Stopping the listener closes only the accepted side. The connecting side keeps a valid
    // handle and sees the end of the stream.
    EXPECT_EQ(INETReceiveS(queue, connection, buffer, sizeof buffer, &count), DBC_NO_DATA);
    // The first stop has released the handle, so a second one is refused.
    EXPECT_EQ(INETStopS(queue, listener), DBC_ERROR);
    EXPECT_EQ(Texts(queue), std::vector<std::string>{"Invalid handle"});
}

}  // namespace
