// The transport facade over real loopback connections: protocol choice,
// pooling, buffering of sends and receives, the end of the stream, and
// freeing environments.
#include "lib/comm/comm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "lib/comm/comm_modules.h"
#include "lib/comm/inet.h"
#include "tests/comm/comm_support.h"

namespace {

using ks::test::CloseAtOnce;
using ks::test::EchoClient;
using ks::test::ExchangeThroughEcho;
using ks::test::Pattern;
using ks::test::ScopedCommEnv;
using ks::test::ScopedCommListener;
using ks::test::ScopedQueue;
using ks::test::Texts;

// The listeners here ask for port 0, so the real port is known only once they listen; it has to be
// read from the listener each time and can't be written into the string.
std::string TcpTo(const ScopedCommListener& listener) {
    return "Protocol=TCP;Host=127.0.0.1;Port=" + listener.Port();
}

// Counts the clients a listener has served and has seen end.
struct ClientCount {
    // Raised before the first request is read, so it shows that a handler was entered, not that
    // the client got an answer.
    std::atomic<int> accepted{0};
    std::atomic<int> ended{0};
};

// `parm` must point to a ClientCount that outlives the listener, which is why the tests declare
// the count first. EchoClient returns once a receive or the flush of a reply no longer succeeds,
// so `ended` rises only after the connection has finished.
void CountingEcho(DBCHANDLE hConnect, void* parm) {
    auto* count = static_cast<ClientCount*>(parm);
    ++count->accepted;
    EchoClient(hConnect, nullptr);
    ++count->ended;
}

// Polls up to 1000 times with 5 ms between looks, so it gives up after roughly five seconds. The
// match is exact: a counter that has already passed `expected` waits out the full time and then
// fails.
bool WaitFor(const std::atomic<int>& value, int expected) {
    for (int wait = 0; wait < 1000 && value.load() != expected; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return value.load() == expected;
}

// Records the sizes of the native sends and the receive calls that the
// test's own thread makes through the TCP module, which it passes
// everything on to (the listener's threads use the module too).
struct Recorder {
    // Only calls from this thread are recorded, so the plain vector and int below are touched by
    // one thread and need no lock.
    static inline std::thread::id test_thread;
    static inline std::vector<DBCLEN> sends;
    static inline int receives = 0;
    static DBCRETURN Send(DBCHANDLE q, DBCHANDLE c, const void* b, DBCLEN n) {
        if (std::this_thread::get_id() == test_thread) {
            sends.push_back(n);
        }
        return INETSendS(q, c, b, n);
    }
    static DBCRETURN Receive(DBCHANDLE q, DBCHANDLE c, void* b, DBCLEN n, DBCLEN* got) {
        if (std::this_thread::get_id() == test_thread) {
            ++receives;
        }
        return INETReceiveS(q, c, b, n, got);
    }
};

// Puts a recording copy of the TCP module in place for one scope and then reinstalls the saved
// one. Declare it before the environment under test: scopes unwind in reverse, so the environment
// and its connections are gone before `module_` is. Copying is ruled out because the installed
// pointer refers to this object's own member.
class RecordedTcp {
  public:
    RecordedTcp() : saved_(ks::comm::ProtocolModuleOf(ks::comm::kProtocolTcp)) {
        // The whole module is copied first, so the entries other than Send and Receive keep going
        // to the saved module's functions.
        module_ = *saved_;
        module_.Send = Recorder::Send;
        module_.Receive = Recorder::Receive;
        // The recorder's fields are static and keep what an earlier test left, so they are reset
        // before the module goes in and calls can reach it.
        Recorder::test_thread = std::this_thread::get_id();
        Recorder::sends.clear();
        Recorder::receives = 0;
        ks::comm::InstallProtocolModule(ks::comm::kProtocolTcp, &module_);
    }
    ~RecordedTcp() { ks::comm::InstallProtocolModule(ks::comm::kProtocolTcp, saved_); }
    RecordedTcp(const RecordedTcp&) = delete;
    RecordedTcp& operator=(const RecordedTcp&) = delete;

  private:
    const ks::comm::ProtocolModule* saved_;
    ks::comm::ProtocolModule module_{};
};

TEST(CommFacade, TheFirstKnownProtocolValueDecidesCaseSensitively) {
    ScopedCommListener echo("Protocol=TCP;Host=127.0.0.1;Port=0", EchoClient);
    ScopedCommEnv env;
    ScopedQueue queue;
    const std::string at = ";Host=127.0.0.1;Port=" + echo.Port();
    struct Case {
        std::string connect;
        bool connects;
    };
    // An unknown or empty value is passed over and the next Protocol decides, so the first and
    // last cases connect. `tcp` in lower case is not a known value. `at.substr(1)` drops the
    // leading semicolon and leaves a string with no Protocol at all.
    for (const Case& c :
         {Case{"Protocol=Unknown;Protocol=TCP" + at, true}, Case{"Protocol=tcp" + at, false},
          Case{at.substr(1), false}, Case{"Protocol=;Protocol=TCP" + at, true}}) {
        DBCHANDLE connection = COMMConnectS(queue, env, c.connect.c_str(), DBC_NTS, nullptr);
        EXPECT_EQ(connection != nullptr, c.connects) << c.connect;
        if (connection == nullptr) {
            EXPECT_EQ(Texts(queue), std::vector<std::string>{
                                        "Missing communication protocol within the connection "
                                        "string"});
        }
        // The expected text is compared with the whole queue, so anything this disconnect or the
        // case itself left there must be drained before the next round.
        COMMDisconnectS(queue, connection);
        Texts(queue);
    }
}

TEST(CommFacade, PoolingSharesOneConnectionUntilTheLastDisconnect) {
    ClientCount count;
    ScopedCommListener echo("Protocol=TCP;Host=127.0.0.1;Port=0", CountingEcho, &count);
    ScopedCommEnv env;
    ScopedQueue queue;
    std::uint32_t usage = 0;
    DBCHANDLE first = COMMConnectS(queue, env, TcpTo(echo).c_str(), DBC_NTS, &usage);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(usage, 1u);
    // The same attributes in another order must find the pooled connection, so the match can't
    // rest on the raw text of the string.
    const std::string reordered = "Port=" + echo.Port() + ";Host=127.0.0.1;Protocol=TCP";
    DBCHANDLE second = COMMConnectS(queue, env, reordered.c_str(), DBC_NTS, &usage);
    EXPECT_EQ(second, first);
    EXPECT_EQ(usage, 2u);
    EXPECT_EQ(COMMDisconnectS(queue, first), DBC_SUCCESS);
    // The first disconnect only takes the use count from 2 to 1; a full exchange shows that the
    // stream is still open. It also means the handler has run, so `accepted` can be read below
    // without waiting.
    EXPECT_TRUE(ExchangeThroughEcho(queue, second, "still open", 10));
    EXPECT_EQ(count.accepted.load(), 1);
    EXPECT_EQ(COMMDisconnectS(queue, second), DBC_SUCCESS);
    EXPECT_TRUE(WaitFor(count.ended, 1)) << "the last disconnect closes it";
    EXPECT_EQ(COMMSendS(queue, second, "x", 1), DBC_ERROR);
    EXPECT_EQ(Texts(queue), std::vector<std::string>{"Invalid handle"});
}

TEST(CommFacade, WithoutPoolingEveryConnectIsNew) {
    // The value is case-sensitive: lower-case `yes` leaves pooling off just as `No` does.
    for (const char* attributes : {"ConnectionPooling=No", "ConnectionPooling=yes"}) {
        ClientCount count;
        ScopedCommListener echo("Protocol=TCP;Host=127.0.0.1;Port=0", CountingEcho, &count);
        ScopedCommEnv env(attributes);
        ScopedQueue queue;
        std::uint32_t usage = 0;
        DBCHANDLE first = COMMConnectS(queue, env, TcpTo(echo).c_str(), DBC_NTS, &usage);
        DBCHANDLE second = COMMConnectS(queue, env, TcpTo(echo).c_str(), DBC_NTS, &usage);
        EXPECT_NE(first, second) << attributes;
        // `usage` was written by both connects and holds the second one's count; a shared
        // connection would show 2 here.
        EXPECT_EQ(usage, 1u) << attributes;
        // A connect can return before the listener's handler has started, so the count has to be
        // waited for.
        EXPECT_TRUE(WaitFor(count.accepted, 2)) << attributes;
        COMMDisconnectS(queue, first);
        COMMDisconnectS(queue, second);
        EXPECT_TRUE(Texts(queue).empty());
    }
}

// Serves echoes, then disconnects its own connection before returning.
void EchoThenDisconnect(DBCHANDLE hConnect, void* parm) {
    // The echo loop must finish first: it is what reads from `hConnect`, and the disconnect below
    // gives that handle up while the listener still has its own cleanup of the client to do.
    CountingEcho(hConnect, parm);
    ScopedQueue queue;
    COMMDisconnectS(queue, hConnect);
}

TEST(CommFacade, AServerMayDisconnectItsAcceptedConnection) {
    ClientCount count;
    ScopedCommListener echo("Protocol=TCP;Host=127.0.0.1;Port=0", EchoThenDisconnect, &count);
    ScopedCommEnv env("ConnectionPooling=No");
    ScopedQueue queue;
    DBCHANDLE first = COMMConnectS(queue, env, TcpTo(echo).c_str(), DBC_NTS, nullptr);
    DBCHANDLE second = COMMConnectS(queue, env, TcpTo(echo).c_str(), DBC_NTS, nullptr);
    EXPECT_TRUE(ExchangeThroughEcho(queue, first, "one", 3));
    COMMDisconnectS(queue, first);
    EXPECT_TRUE(WaitFor(count.ended, 1));
    // Connecting after the first client has ended lets a new connection follow a handle the server
    // gave up itself. The exchanges on `second` and `third` then show that ending the first
    // disturbed neither.
    DBCHANDLE third = COMMConnectS(queue, env, TcpTo(echo).c_str(), DBC_NTS, nullptr);
    EXPECT_TRUE(ExchangeThroughEcho(queue, second, "two", 3));
    EXPECT_TRUE(ExchangeThroughEcho(queue, third, "three", 5));
    COMMDisconnectS(queue, second);
    COMMDisconnectS(queue, third);
    EXPECT_TRUE(WaitFor(count.ended, 3));
    EXPECT_TRUE(Texts(queue).empty());
}

TEST(CommFacade, LargeSendsLeaveInBufferSizedPieces) {
    ScopedCommListener echo("Protocol=TCP;Host=127.0.0.1;Port=0", EchoClient);
    RecordedTcp recorded;
    ScopedCommEnv env;
    ScopedQueue queue;
    DBCHANDLE connection = COMMConnectS(queue, env, TcpTo(echo).c_str(), DBC_NTS, nullptr);
    // One echo request of 20000 bytes: its count and 19996 bytes of data.
    const std::string data = Pattern(19996);
    const std::uint32_t count = 19996;
    EXPECT_EQ(COMMSendS(queue, connection, &count, 4), DBC_SUCCESS);
    EXPECT_EQ(COMMSendS(queue, connection, data.data(), 19996), DBC_SUCCESS);
    // The 4-byte count alone causes no native send. With the data the buffer takes 4 + 19996 =
    // 20000 bytes, and one full piece of 16192 leaves.
    EXPECT_EQ(Recorder::sends, (std::vector<DBCLEN>{16192}));
    // A send with a null buffer and length 0 flushes: the remaining 20000 - 16192 = 3808 bytes go
    // out. Without it the server would wait for the rest of the request and the receive below
    // would block.
    EXPECT_EQ(COMMSendS(queue, connection, nullptr, 0), DBC_SUCCESS);
    EXPECT_EQ(Recorder::sends, (std::vector<DBCLEN>{16192, 3808}));
    std::string back(19996, '\0');
    EXPECT_EQ(COMMReceiveS(queue, connection, back.data(), 19996), DBC_SUCCESS);
    EXPECT_EQ(back, data);
    COMMDisconnectS(queue, connection);
}

// Answers every request with "abcd" and, a little later, "efghij".
void SplitReply(DBCHANDLE hConnect, void*) {
    ScopedQueue queue;
    char request = 0;
    while (COMMReceiveS(queue, hConnect, &request, 1) == DBC_SUCCESS) {
        COMMSendS(queue, hConnect, "abcd", 4);
        COMMSendS(queue, hConnect, nullptr, 0);
        // The flush before and the pause after make the two parts likely to arrive separately, so
        // a receive of 10 bytes has to carry on after the first 4.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        COMMSendS(queue, hConnect, "efghij", 6);
        COMMSendS(queue, hConnect, nullptr, 0);
    }
}

TEST(CommFacade, AReceiveCollectsSeveralWritesAndSkipsWithoutABuffer) {
    ScopedCommListener server("Protocol=TCP;Host=127.0.0.1;Port=0", SplitReply);
    ScopedCommEnv env;
    ScopedQueue queue;
    DBCHANDLE connection = COMMConnectS(queue, env, TcpTo(server).c_str(), DBC_NTS, nullptr);
    // One byte more than the reply; the initializer zeroes the array, so the ten received bytes
    // end as a C string.
    char reply[11] = "";
    COMMSendS(queue, connection, "?", 1);
    COMMSendS(queue, connection, nullptr, 0);
    EXPECT_EQ(COMMReceiveS(queue, connection, reply, 10), DBC_SUCCESS);
    EXPECT_STREQ(reply, "abcdefghij");
    COMMSendS(queue, connection, "?", 1);
    COMMSendS(queue, connection, nullptr, 0);
    // A null buffer discards the bytes: "abc" is skipped, and the next 7 bytes are the "d" left
    // from the first write and "efghij" from the second.
    EXPECT_EQ(COMMReceiveS(queue, connection, nullptr, 3), DBC_SUCCESS);
    char rest[8] = "";
    EXPECT_EQ(COMMReceiveS(queue, connection, rest, 7), DBC_SUCCESS);
    EXPECT_STREQ(rest, "defghij");
    COMMDisconnectS(queue, connection);
    EXPECT_TRUE(Texts(queue).empty());
}

TEST(CommFacade, AnEndedStreamStaysEndedAndIsNotPooledAgain) {
    ScopedCommListener server("Protocol=TCP;Host=127.0.0.1;Port=0", CloseAtOnce);
    RecordedTcp recorded;
    ScopedCommEnv env;
    ScopedQueue queue;
    std::uint32_t usage = 0;
    DBCHANDLE connection = COMMConnectS(queue, env, TcpTo(server).c_str(), DBC_NTS, &usage);
    char byte = 0;
    EXPECT_EQ(COMMReceiveS(queue, connection, &byte, 1), DBC_NO_DATA);
    DBCFreeMsgsS(queue);
    EXPECT_EQ(COMMReceiveS(queue, connection, &byte, 1), DBC_NO_DATA);
    // Starts at a value other than 0 so that the check below proves the call writes the count even
    // when the stream has ended.
    DBCLEN count = 7;
    DBCFreeMsgsS(queue);
    EXPECT_EQ(COMMRawReceiveS(queue, connection, &byte, 1, &count), DBC_NO_DATA);
    EXPECT_EQ(count, 0);
    // Two facade receives and one raw receive were made, yet only the first reached the module;
    // the others were answered from the remembered end of the stream.
    EXPECT_EQ(Recorder::receives, 1) << "the network is asked once";
    // `connection` has not been disconnected yet, so an equal connect string could still have
    // matched it; its ended stream is what keeps it from being shared.
    DBCHANDLE again = COMMConnectS(queue, env, TcpTo(server).c_str(), DBC_NTS, &usage);
    EXPECT_NE(again, connection);
    EXPECT_EQ(usage, 1u) << "a stopped connection is not handed out again";
    COMMDisconnectS(queue, again);
    COMMDisconnectS(queue, connection);
    EXPECT_TRUE(Texts(queue).empty());
}

TEST(CommFacade, FreeingAnEnvironmentClosesItsPooledConnections) {
    ClientCount count;
    ScopedCommListener echo("Protocol=TCP;Host=127.0.0.1;Port=0", CountingEcho, &count);
    ScopedQueue queue;
    // Allocated by hand rather than through ScopedCommEnv, because the test frees the environment
    // midway and then looks at its successor.
    DBCHANDLE env = COMMAllocEnvS(queue, nullptr, 0);
    std::uint32_t usage = 0;
    COMMConnectS(queue, env, TcpTo(echo).c_str(), DBC_NTS, &usage);
    COMMConnectS(queue, env, TcpTo(echo).c_str(), DBC_NTS, &usage);
    ASSERT_EQ(usage, 2u);
    // Neither connect was matched by a disconnect, so the shared connection still has a use count
    // of 2 when its environment goes.
    EXPECT_EQ(COMMFreeEnvS(queue, env), DBC_SUCCESS);
    EXPECT_TRUE(WaitFor(count.ended, 1)) << "closed whatever its use count";
    DBCHANDLE next = COMMAllocEnvS(queue, nullptr, 0);
    EXPECT_EQ(next, env) << "the same number comes back";
    COMMConnectS(queue, next, TcpTo(echo).c_str(), DBC_NTS, &usage);
    // Had the old entry survived under the reused number, this connect would have raised its count
    // from 2 to 3.
    EXPECT_EQ(usage, 1u) << "and finds no connection of the old one";
    COMMFreeEnvS(queue, next);
    EXPECT_TRUE(Texts(queue).empty());
}

TEST(CommFacade, ABufferThatCannotBeMadeFailsTheConnection) {
    ScopedCommListener echo("Protocol=TCP;Host=127.0.0.1;Port=0", EchoClient);
    ScopedCommEnv env;
    ScopedQueue queue;
    DBCHANDLE connection = COMMConnectS(queue, env, TcpTo(echo).c_str(), DBC_NTS, nullptr);
    // Swapped after the connect, so the failure falls on the send, which needs a buffer. The slot
    // is not tied to one connection, so the saved allocator goes back right after that single
    // send.
    const ks::comm::BufferAllocator saved = ks::comm::BufferAllocatorSlot().exchange(
        [](std::size_t) { return std::unique_ptr<KSBYTE_T[]>(); });
    EXPECT_EQ(COMMSendS(queue, connection, "lost", 4), DBC_ERROR);
    ks::comm::BufferAllocatorSlot().store(saved);
    const auto records = ks::test::DrainQueue(queue);
    ASSERT_EQ(records.size(), 1u);
    // HY001 is the ODBC state for a failed memory allocation; the records are drained directly
    // because Texts would drop the state.
    EXPECT_EQ(records[0].state, "HY001");
    DBCFreeMsgsS(queue);
    char byte = 0;
    EXPECT_EQ(COMMReceiveS(queue, connection, &byte, 1), DBC_NO_DATA)
        << "the connection is stopped, not left half-sent";
    COMMDisconnectS(queue, connection);
}

TEST(CommFacade, AQueueHoldingAnErrorGetsNoEnvironment) {
    ScopedQueue queue;
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "earlier");
    EXPECT_EQ(COMMAllocEnvS(queue, nullptr, 0), nullptr);
    // Emptying the queue is enough to make it usable again: the same queue gets an environment on
    // the next call.
    Texts(queue);
    DBCHANDLE env = COMMAllocEnvS(queue, "ConnectionPooling=Yes", DBC_NTS);
    EXPECT_NE(env, nullptr);
    COMMFreeEnvS(queue, env);
    EXPECT_TRUE(Texts(queue).empty());
}

TEST(CommFacade, ThePeerAddressIsToldForTcpOnly) {
    ScopedCommListener echo("Protocol=TCP;Host=127.0.0.1;Port=0", EchoClient);
    ScopedCommEnv env;
    ScopedQueue queue;
    DBCHANDLE connection = COMMConnectS(queue, env, TcpTo(echo).c_str(), DBC_NTS, nullptr);
    char address[32] = "x";
    EXPECT_EQ(COMMGetPeerAddressS(queue, connection, address, sizeof address), DBC_SUCCESS);
    EXPECT_STREQ(address, "127.0.0.1");
    // Four bytes hold three characters and the closing zero, so the address is cut to "127" and
    // the call reports it with a warning, not an error.
    EXPECT_EQ(COMMGetPeerAddressS(queue, connection, address, 4), DBC_SUCCESS_WITH_INFO);
    EXPECT_STREQ(address, "127");
    COMMDisconnectS(queue, connection);
    Texts(queue);
}

TEST(CommFacade, ManyTcpClientsAtOnce) {
    ScopedCommListener echo("Protocol=TCP;Host=127.0.0.1;Port=0", EchoClient);
    // Each client sends 1 << 20 = 1048576 bytes as 16 requests of 65536. Each has an environment
    // of its own, so pooling can't fold the 64 clients into one connection, and differing patterns
    // would reveal bytes that crossed between streams.
    EXPECT_EQ(ks::test::ClientsServedIntact(TcpTo(echo) + ";PacketSize=0", 64, 1 << 20), 64);
}

}  // namespace
