// The ISAM call layer on files of a file server, through a scripted
// connection: open with its dictionary request, reads, and the failures that
// must leave no handle (negative handle, failed dictionary request, a close
// whose exchange failed).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/isam/isam_calls.h"
#include "tests/isam/bytes_wire.h"
#include "tests/support/scratch_files.h"

namespace {

using namespace ks::cisam;
using ks::test::kOkStatus;
using ks::test::L;
using ks::test::S;

// The script of the next connection, and what was sent on it.
struct Server {
    // All static, because the connector is a plain function that carries no state. The script is
    // copied when a connection is made, so a test must set it before the call that connects.
    static inline std::string script;
    static inline std::string sent;
    static inline std::string handler;
    static inline int connections = 0;
    static std::unique_ptr<ks::remote::IsamWire> Connect(const char*, const char* handler_name) {
        ++connections;
        handler = handler_name;
        auto wire = std::make_unique<ks::test::BytesWire>(script);
        // The wire copies what it has sent here at each flush, so the test can still read it after
        // the connection is gone. Each new connection starts the text afresh.
        wire->also_sent = &sent;
        return wire;
    }
};

class CallLayerRemoteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ks::test::WriteFileBytes(dir_.File("kestrum.ini"),
                                             "[SRV1]\nConnect=\"Protocol=TCP;Host=h\"\n"));
        previous_ = ks::remote::SetIsamConnector(Server::Connect);
        Server::sent.clear();
        Server::connections = 0;
    }
    void TearDown() override { ks::remote::SetIsamConnector(previous_); }

    // The directory must be declared before the variable that points to it: members are built in
    // this order and destroyed in reverse.
    ks::os::ScopedTempDirectory dir_;
    ks::os::ScopedEnv windir_{"KESTRUM_WINDIR", dir_.path()};
    ks::remote::IsamConnector previous_ = nullptr;
    // The first part names the section of kestrum.ini that gives the connection. Only the rest,
    // "data/cust", is sent to the server.
    std::string path_ = "//SRV1/data/cust";
    // The replies of a successful open of a 4-byte fixed-length file.
    std::string opened_ = kOkStatus + S("12") + kOkStatus + L({0, 1, 4, 60, 3, 4});
};

TEST_F(CallLayerRemoteTest, OpenReadAndCloseOnTheServer) {
    // The replies stand in the order of the requests: the open with its dictionary request, one
    // read, the close. The read's last number, 2, is the one that reaches isrecnum.
    Server::script = opened_ + kOkStatus + L({0, 4}) + "abcd" + L({4, 2}) + kOkStatus + L({0});
    int file = ks_cisam_isopen(path_.data(), kInput | kManualLock);
    ASSERT_GT(file, 0) << ks_cisam_iserrno;
    EXPECT_EQ(Server::handler, "C-ISAM");
    EXPECT_EQ(ks_cisam_isreclen, 4) << "from the dictionary request";
    std::vector<char> record(4);
    ASSERT_EQ(ks_cisam_isread(file, record.data(), kFirst), 0);
    EXPECT_EQ(std::string(record.data(), 4), "abcd");
    EXPECT_EQ(ks_cisam_isrecnum, 2);
    // Handles are tied to the library that opened them. The refusal is made locally, since the
    // bytes compared below hold no request for this read.
    EXPECT_EQ(ks_mbp1k_isread(file, record.data(), kFirst), -1) << "a handle of C-ISAM";
    EXPECT_EQ(ks_mbp1k_iserrno, kBadArgument);
    EXPECT_EQ(ks_cisam_isclose(file), 0);
    // Four requests, each ended by the "|" that a flush adds: open, dictionary, read and close.
    // The last three name the file by the server's handle, "12".
    EXPECT_EQ(Server::sent, std::string("\x0b") + S("data/cust") + L({0x400}) + "|" + "\x09" +
                                S("12") + L({0}) + "|" + "\x0c" + S("12") + L({0}) + "|" + "\x03" +
                                S("12") + "|");
    EXPECT_EQ(ks_cisam_isclose(file), -1) << "closed";
    EXPECT_EQ(ks_cisam_iserrno, kBadArgument);
}

TEST_F(CallLayerRemoteTest, FailedOpensLeaveNoHandle) {
    struct Case {
        const char* what;
        std::string script;
        std::string sent_tail;
    };
    // In the first two cases the server gave no usable handle, so nothing follows the open
    // request. In the third the file is already open there as 12 when the dictionary request
    // fails, so a close must be sent or it would stay open on the server.
    const Case cases[] = {
        {"negative handle", L({2, 0, 57, 48, 48, 48}) + S("-1"), ""},
        {"no reply", "", ""},
        {"dictionary refused", kOkStatus + S("12") + L({105, 0, 57, 48, 48, 48, -1}),
         std::string("\x09") + S("12") + L({0}) + "|\x03" + S("12") + "|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Server::script = c.script;
        EXPECT_EQ(ks_disam_isopen(path_.data(), kInput), -1);
        // The server's own codes, 2 and 105, do not reach the caller: each of these failures is
        // reported as kNotOpen with 16.
        EXPECT_EQ(ks_disam_iserrno, kNotOpen);
        EXPECT_EQ(ks_disam_iserrio, 16);
        EXPECT_EQ(Server::sent, std::string("\x0b") + S("data/cust") + L({0}) + "|" + c.sent_tail);
        std::vector<char> record(4);
        EXPECT_EQ(ks_disam_isread(1, record.data(), kFirst), -1) << "no handle was left";
        EXPECT_EQ(ks_disam_iserrno, kBadArgument);
    }
}

TEST_F(CallLayerRemoteTest, AFailedCloseFreesTheHandleAndOversizeRecordsAreRefused) {
    // The read's reply announces five bytes for a file whose records have four, and no reply is
    // scripted for the close.
    Server::script = opened_ + kOkStatus + L({0, 5}) + "abcde" + L({5, 1});
    int file = ks_mbp4k_isopen(path_.data(), kInput);
    ASSERT_GT(file, 0);
    // The filling shows whether the refused read touched the caller's buffer.
    std::vector<char> record(4, '#');
    EXPECT_EQ(ks_mbp4k_isread(file, record.data(), kNext), -1);
    EXPECT_EQ(ks_mbp4k_iserrno, kNotOpen);
    EXPECT_EQ(std::string(record.data(), 4), "####") << "five bytes do not enter four";
    EXPECT_EQ(ks_mbp4k_isclose(file), -1) << "the reply is gone";
    EXPECT_EQ(ks_mbp4k_iserrno, kNotOpen);
    // kBadArgument instead of kNotOpen shows that the handle was freed although the close itself
    // failed.
    EXPECT_EQ(ks_mbp4k_isrelease(file), -1);
    EXPECT_EQ(ks_mbp4k_iserrno, kBadArgument) << "the handle went with its connection";
    ks_mbp4k_iserrno = 0;
    // An erase needs no open file and makes a connection of its own, so it takes this new script
    // and its request is all that was sent.
    Server::script = kOkStatus + L({0});
    EXPECT_EQ(ks_mbp4k_iserase(path_.data()), 0);
    EXPECT_EQ(Server::sent, std::string("\x07") + S("data/cust") + "|");
    ks::remote::SetIsamConnector(nullptr);
    // Any value the call would not set by itself serves here: without a connection the erase
    // returns -1 and leaves iserrno as it was, so a caller cannot rely on it for the reason.
    ks_mbp4k_iserrno = 55;
    EXPECT_EQ(ks_mbp4k_iserase(path_.data()), -1) << "no connection";
    EXPECT_EQ(ks_mbp4k_iserrno, 55) << "the status stays";
}

}  // namespace
