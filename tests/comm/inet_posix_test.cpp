// Client connections probe a quiet server: the kernel's table of TCP
// connections shows the probe timer of the client's socket running with
// the short idle time, where the system's default would be two hours.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "lib/comm/inet.h"
#include "tests/comm/comm_support.h"

namespace {

using ks::test::PlainSocketPeer;
using ks::test::ScopedQueue;

struct TimerState {
    bool found = false;
    int timer = 0;          // 2: the keep-alive timer
    unsigned long due = 0;  // clock ticks until it fires
};

// The timer of the loopback connection from `local_port` to `remote_port`,
// from /proc/net/tcp.
TimerState TcpTimer(int local_port, int remote_port) {
    char local[32];
    char remote[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", local_port);
    std::snprintf(remote, sizeof remote, "0100007F:%04X", remote_port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, from, to, state, queues, timer;
        fields >> slot >> from >> to >> state >> queues >> timer;
        if (from == local && to == remote) {
            TimerState found{true, 0, 0};
            std::sscanf(timer.c_str(), "%x:%lx", &found.timer, &found.due);
            return found;
        }
    }
    return {};
}

TEST(InetTransport, AClientConnectionProbesAQuietServer) {
    PlainSocketPeer server(true);
    ScopedQueue queue;
    DBCHANDLE env = INETAllocEnvS(queue);
    const std::string connect = "Host=127.0.0.1;Port=" + std::to_string(server.port());
    DBCHANDLE connection = INETConnectS(queue, env, connect.c_str(), DBC_NTS);
    ASSERT_NE(connection, nullptr);
    ks::os::Ipv4Endpoint client;
    const ks::os::SocketHandle accepted = ks::os::AcceptSocket(server.socket(), client);
    ASSERT_NE(accepted, ks::os::kNoSocket);
    const TimerState state = TcpTimer(ks::os::PortFromNetwork(client.port), server.port());
    ASSERT_TRUE(state.found);
    EXPECT_EQ(state.timer, 2) << "the keep-alive timer runs";
    // Clock ticks are hundredths of a second.
    EXPECT_LE(state.due, static_cast<unsigned long>(ks::comm::kDeadServerProbing.idle_s) * 100);
    ks::os::CloseSocket(accepted);
    INETDisconnectS(queue, connection);
    INETFreeEnvS(queue, env);
}

}  // namespace
