// Children of the detached-server protocol never stay behind: neither
// running nor as zombies, also when the connect is abandoned.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "lib/comm/comm.h"
#include "tests/comm/comm_support.h"

namespace {

using ks::test::ChildCommand;
using ks::test::ScopedCommEnv;
using ks::test::ScopedQueue;
using ks::test::Texts;

// True when this process has no child at all, ended or not.
bool NoChildLeft() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

TEST(DetachedServerPosix, ABusyChildIsKilledAndReaped) {
    ScopedCommEnv env;
    ScopedQueue queue;
    DBCHANDLE connection = COMMConnectS(queue, env, ChildCommand("busy").c_str(), DBC_NTS, nullptr);
    ASSERT_NE(connection, nullptr);
    std::string pid;
    char byte = 0;
    while (COMMReceiveS(queue, connection, &byte, 1) == DBC_SUCCESS && byte != '\n') {
        pid += byte;
    }
    ASSERT_FALSE(pid.empty());
    EXPECT_EQ(kill(std::stoi(pid), 0), 0) << "running";
    COMMDisconnectS(queue, connection);
    EXPECT_EQ(kill(std::stoi(pid), 0), -1);
    EXPECT_EQ(errno, ESRCH) << "neither running nor a zombie";
    EXPECT_TRUE(NoChildLeft());
}

TEST(DetachedServerPosix, AnAbandonedConnectLeavesNoChild) {
    ScopedCommEnv env;
    ScopedQueue queue;
    DBCRegisterMsgS(queue, "HY000", 0, DBC_ERROR, "earlier");
    EXPECT_EQ(COMMConnectS(queue, env, ChildCommand("busy").c_str(), DBC_NTS, nullptr), nullptr);
    EXPECT_TRUE(NoChildLeft());
    Texts(queue);
}

}  // namespace
