// The remote ISAM protocol on a real connection, byte for byte: a peer that
// records what arrives and answers each request from a script sees the
// greeting and the handler name once, before the first request.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "lib/comm/comm.h"
#include "lib/dbc/messages/msgqueue.h"
#include "lib/isam/isam_calls.h"
#include "tests/isam/bytes_wire.h"
#include "tests/support/file_server_setup.h"

namespace {

using namespace ks::cisam;
using ks::test::kOkStatus;
using ks::test::L;
using ks::test::S;

// Answers each request, once all of its expected bytes arrived, with its
// reply; records every byte received.
class RecordingPeer {
  public:
    using Script = std::vector<std::pair<std::string, std::string>>;
    // The constructor body runs once every member is initialised, so a connection that reaches
    // Serve at once finds the script, the lock and the buffer ready.
    explicit RecordingPeer(Script script) : script_(std::move(script)) {
        // Port 0 lets the system pick a free port; the real number is read back below and goes
        // into the connect string.
        listener_ =
            COMMListenS(queue_, env_, "Protocol=TCP;Host=127.0.0.1;Port=0", DBC_NTS, &Serve, this);
        int port = 0;
        COMMGetListenPortS(queue_, listener_, &port);
        connect_ = "Protocol=TCP;Host=127.0.0.1;Port=" + std::to_string(port);
    }
    ~RecordingPeer() {
        // The listener stops before the environment and the queue it was created with are
        // released.
        COMMStopS(queue_, listener_);
        COMMFreeEnvS(queue_, env_);
        DBCDestroyMsgQueueS(queue_);
    }
    const std::string& connect() const { return connect_; }
    // Returns a copy made under the lock, since Serve appends while the test's own thread may be
    // reading.
    std::string received() {
        std::lock_guard hold(lock_);
        return received_;
    }

  private:
    static void Serve(DBCHANDLE connection, void* self) {
        auto* peer = static_cast<RecordingPeer*>(self);
        DBCHANDLE queue = DBCCreateMsgQueueS(nullptr);
        std::size_t expected = 0;
        for (const auto& [request, reply] : peer->script_) {
            // A running total over the whole connection, because the buffer is never cleared:
            // requests of 30 and 10 bytes wait for 30, then 40.
            expected += request.size();
            // One request may arrive in several pieces. A failed receive also ends the wait, so a
            // closed connection cannot hang the loop.
            while (peer->received().size() < expected && peer->Receive(queue, connection)) {
            }
            COMMSendS(queue, connection, reply.data(), static_cast<DBCLEN>(reply.size()));
            COMMSendS(queue, connection, nullptr, 0);
        }
        // Bytes sent beyond the script are recorded too, until the connection ends.
        while (peer->Receive(queue, connection)) {
        }
        DBCDestroyMsgQueueS(queue);
    }
    bool Receive(DBCHANDLE queue, DBCHANDLE connection) {
        char bytes[512];
        DBCLEN got = 0;
        if (COMMRawReceiveS(queue, connection, bytes, sizeof bytes, &got) != DBC_SUCCESS ||
            got <= 0) {
            return false;
        }
        // Taken only after the blocking receive, so received() never waits for the network.
        std::lock_guard hold(lock_);
        received_.append(bytes, static_cast<std::size_t>(got));
        return true;
    }

    Script script_;
    DBCHANDLE queue_ = DBCCreateMsgQueueS(nullptr);
    DBCHANDLE env_ = COMMAllocEnvS(queue_, nullptr, 0);
    DBCHANDLE listener_ = nullptr;
    std::string connect_;
    std::mutex lock_;
    std::string received_;
};

TEST(IsamTransport, TheHandlerNameTravelsOnceWithTheGreetingAndTheFirstRequest) {
    // The explicit length 8 keeps the NUL after the seven letters; without it the string would
    // stop there.
    const std::string open =
        std::string("KESTRUM\0", 8) + S("mbp-4K") + "\x0b" + S("data/cust") + L({0x402});
    // No call in the test asks for this one: the library sends it between the open and the read.
    // The "12" here and below is the handle the peer's first reply gave out.
    const std::string dictionary = std::string("\x09") + S("12") + L({0});
    const std::string read = std::string("\x0c") + S("12") + L({0});
    const std::string close = std::string("\x03") + S("12");
    RecordingPeer peer({
        {open, kOkStatus + S("12")},
        {dictionary, kOkStatus + L({0, 1, 4, 60, 1, 4})},
        {read, kOkStatus + L({0, 4}) + "abcd" + L({4, 1})},
        {close, kOkStatus + L({0})},
    });
    // Made after the peer, whose port it needs. The section name REC is the server part of the
    // file name below, and only data/cust travels in the open request.
    ks::test::FileServerSetup setup(ks::peers::Transport::kTcp,
                                    "[REC]\nConnect='" + peer.connect() + "'\n");
    std::string name = "//REC/data/cust";
    int file = ks_mbp4k_isopen(name.data(), kInOut | kManualLock);
    ASSERT_GT(file, 0) << ks_mbp4k_iserrno;
    std::vector<char> record(4);
    EXPECT_EQ(ks_mbp4k_isread(file, record.data(), kFirst), 0);
    EXPECT_EQ(std::string(record.data(), 4), "abcd");
    EXPECT_EQ(ks_mbp4k_isclose(file), 0);
    // The peer answered the close, so it has received everything.
    EXPECT_EQ(peer.received(), open + dictionary + read + close);
}

}  // namespace
