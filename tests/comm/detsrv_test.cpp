// The detached-server protocol: a child program started without a shell,
// talked to over its standard streams, ended at disconnect.
#include "lib/comm/detsrv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "lib/base/platform/process/childprocess.h"
#include "lib/comm/comm.h"
#include "tests/comm/comm_support.h"

namespace {

using ks::test::ChildCommand;
using ks::test::ExchangeThroughEcho;
using ks::test::Pattern;
using ks::test::ScopedCommEnv;
using ks::test::ScopedQueue;
using ks::test::Texts;

// The message queue is read after the disconnect, so a message left by the connect, the
// 200000-byte exchange or the disconnect itself would fail the test.
TEST(DetachedServer, ExchangesWithAChildThatListensOnItsStandardStreams) {
    ScopedCommEnv env;
    ScopedQueue queue;
    DBCHANDLE connection = COMMConnectS(queue, env, ChildCommand("echo").c_str(), DBC_NTS, nullptr);
    ASSERT_NE(connection, nullptr) << ::testing::PrintToString(Texts(queue));
    EXPECT_TRUE(ExchangeThroughEcho(queue, connection, Pattern(200000), 30000));
    EXPECT_EQ(COMMDisconnectS(queue, connection), DBC_SUCCESS);
    EXPECT_TRUE(Texts(queue).empty());
}

TEST(DetachedServer, TheChildsStandardErrorJoinsItsOutput) {
    ScopedCommEnv env;
    ScopedQueue queue;
    DBCHANDLE connection =
        COMMConnectS(queue, env, ChildCommand("stderr").c_str(), DBC_NTS, nullptr);
    ASSERT_NE(connection, nullptr);
    ks::test::SendEchoRequest(queue, connection, "abc");
    std::string stream;
    char byte = 0;
    // Reads one byte at a time and stops once the last three are "abc", at 100 bytes, or when a
    // receive fails. The test for fewer than 3 bytes must come first: size() - 3 would wrap around
    // on a shorter stream and substr would throw.
    while (stream.size() < 100 &&
           (stream.size() < 3 || stream.substr(stream.size() - 3) != "abc") &&
           COMMReceiveS(queue, connection, &byte, 1) == DBC_SUCCESS) {
        stream += byte;
    }
    // rfind with position 0 can match only at the very start, so a result of 0 means the stream
    // begins with this text.
    EXPECT_EQ(stream.rfind("from standard error", 0), 0u) << stream;
    EXPECT_EQ(stream.substr(stream.size() - 3), "abc");
    COMMDisconnectS(queue, connection);
}

TEST(DetachedServer, AMissingProgramGivesOneConnectError) {
    ScopedCommEnv env;
    ScopedQueue queue;
    EXPECT_EQ(
        COMMConnectS(queue, env, "Protocol=DetachedServer;Command=no-such-program-kestrum-test arg",
                     DBC_NTS, nullptr),
        nullptr);
    const std::vector<std::string> texts = Texts(queue);
    // An ASSERT, because the next line reads texts[0] and must not run on an empty list.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Connection error (connect): ", 0), 0u) << texts[0];
}

TEST(DetachedServer, AChildThatEndsStopsTheConnection) {
    ScopedCommEnv env;
    ScopedQueue queue;
    DBCHANDLE connection = COMMConnectS(queue, env, ChildCommand("exit").c_str(), DBC_NTS, nullptr);
    ASSERT_NE(connection, nullptr);
    char byte = 0;
    // The first receive after the child's end reports the error with one message. Later ones
    // return DBC_NO_DATA, and the handle stays in use until the disconnect.
    EXPECT_EQ(COMMReceiveS(queue, connection, &byte, 1), DBC_ERROR);
    const std::vector<std::string> texts = Texts(queue);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Connection error (receive): ", 0), 0u) << texts[0];
    EXPECT_EQ(COMMReceiveS(queue, connection, &byte, 1), DBC_NO_DATA);
    COMMDisconnectS(queue, connection);
}

TEST(DetachedServer, DisconnectEndsABusyChild) {
    ScopedCommEnv env;
    ScopedQueue queue;
    DBCHANDLE connection = COMMConnectS(queue, env, ChildCommand("busy").c_str(), DBC_NTS, nullptr);
    ASSERT_NE(connection, nullptr);
    char byte = 0;
    // A byte from the child proves that it is running and writing before the clock starts.
    EXPECT_EQ(COMMReceiveS(queue, connection, &byte, 1), DBC_SUCCESS) << "the child runs";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(COMMDisconnectS(queue, connection), DBC_SUCCESS);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(DetachedServer, CommandLinesSplitByTheWindowsRules) {
    struct Case {
        const char* line;
        std::vector<std::string> arguments;
    };
    // Backslashes count only before a quote: four and a quote give two and open a quoted part,
    // three and a quote give one and a literal quote, while others stay as written. Inside quotes
    // a doubled quote gives one. A pair of quotes alone is an empty argument.
    const Case cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"  \"C:\\\\Program Files\\\\x.exe\"  one\t two ",
         {"C:\\\\Program Files\\\\x.exe", "one", "two"}},
        {"p \"a b\" c\"d e\"f", {"p", "a b", "cd ef"}},
        {"p a\\\\\\\\\"b c\" d", {"p", "a\\\\b c", "d"}},
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},
        {"p a\\\\b\\\\ \\\\\\\\", {"p", "a\\\\b\\\\", "\\\\\\\\"}},
        {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
        {"p \"\"", {"p", ""}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ks::os::SplitCommandLine(c.line), c.arguments) << c.line;
    }
}

}  // namespace
