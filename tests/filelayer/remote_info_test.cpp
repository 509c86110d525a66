/*
 * Asks the file layer whether a server behind a //host path serves a given file type, using a test
 * server set up for each case. Ask puts one earlier message on a fresh queue, makes the call and
 * returns the answer with the states left over. Each test then expects 1, 0 or -1, and the earlier
 * message alone on the queue.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/dbc/messages/msgqueue.h"
#include "lib/files/fh.h"
#include "tests/support/file_server_setup.h"
#include "tests/support/queue_records.h"
#include "tests/support/queue_state_list.h"

namespace {

using ks::peers::Fault;
using ks::peers::Transport;
using ks::test::FileServerSetup;
using ks::test::ScopedQueue;

// The answer for `type` at `location`, and the states the caller's queue
// holds afterwards when it held one "42000" message before.
struct Answer {
    int served;
    std::vector<std::string> states;
};
// The states are read into the result before the scoped queue goes away.
Answer Ask(int type, const char* location) {
    ScopedQueue queue;
    DBCRegisterMsgS(queue, "42000", 1, DBC_ERROR, "Earlier message ");
    const int served = FHGetFileHandlerInfoS(queue, type, location, "");
    return {served, ks::test::StateList(queue)};
}

const std::vector<std::string> kEarlier = {"42000"};

TEST(RemoteFileHandlerInfo, TheServerAnswersAndTheCallersMessagesStay) {
    struct Case {
        int type;
        int served;
    };
    // The test server serves Micro Focus (1) and C-ISAM (7) files; VSAM (9)
    // and temporary files (11) are never served remotely.
    const Case cases[] = {{1, 1}, {7, 1}, {8, 0}, {4, 0}, {5, 0}, {9, 0}, {11, 0}, {2, 0}};
    // Both transports have to give the same table of answers.
    for (Transport transport : {Transport::kTcp, Transport::kDetached}) {
        FileServerSetup setup(transport);
        for (const Case& c : cases) {
            const Answer answer = Ask(c.type, "//SRV/data");
            EXPECT_EQ(answer.served, c.served) << c.type;
            EXPECT_EQ(answer.states, kEarlier) << c.type;
        }
    }
}

TEST(RemoteFileHandlerInfo, AnUnreachableServerAnswersMinusOne) {
    FileServerSetup setup(Transport::kTcp, ks::test::kUnreachableServer);
    // The doubled backslashes stand for \\DOWN\data.
    const Answer down = Ask(1, "\\\\DOWN\\data");
    EXPECT_EQ(down.served, -1);
    EXPECT_EQ(down.states, kEarlier);
}

// Type 1 gets 1 from a sound server, so the 0 here comes from the fault. Unlike an unreachable
// server, a broken reply doesn't give -1.
TEST(RemoteFileHandlerInfo, AMisbehavingServerNeverCountsAsServing) {
    for (Fault fault : {Fault::kCloseMidReply, Fault::kGarbage}) {
        FileServerSetup setup;
        setup.SetFault(fault, "MicroFocus");
        const Answer broken = Ask(1, "//SRV/data");
        EXPECT_EQ(broken.served, 0) << static_cast<int>(fault);
        EXPECT_EQ(broken.states, kEarlier) << static_cast<int>(fault);
    }
}

}  // namespace
