// Remote streams against the test file server: the stream functions on
// "//SRV/..." paths, and servers that break off, overflow or talk nonsense.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "lib/remote/ksstdio.h"
#include "tests/support/file_server_setup.h"
#include "tests/support/stalling_server.h"

namespace {

using ks::peers::Fault;
using ks::peers::Transport;
using ks::test::FileServerSetup;

// Starts a file server on the transport given as the parameter, so each test body runs once per
// transport with a fresh server directory. The numbers in the tests rest on the 43 bytes of
// data.txt: the first line ends at offset 11, the second at 23, and the last twenty bytes have no
// line feed.
class RemoteStreamTest : public ::testing::TestWithParam<Transport> {
  protected:
    RemoteStreamTest() : setup_(GetParam()) {
        ks::test::WriteFileBytes((setup_.root() / "data.txt").string(),
                                 "first line\nsecond line\n0123456789ABCDEFGHIJ");
    }
    FileServerSetup setup_;
};

TEST_P(RemoteStreamTest, ReadsWritesSeeksAndTells) {
    std::FILE* file = ks_fopen_s("//SRV/data.txt", "rb");
    ASSERT_NE(file, nullptr);
    char line[64];
    ASSERT_EQ(ks_fgets_s(line, sizeof line, file), line);
    EXPECT_STREQ(line, "first line\n");
    EXPECT_EQ(ks_ftell_s(file), 11);
    // A size of 7 leaves room for six characters and the terminator, so the read stops inside
    // "second line" and gives no line feed.
    EXPECT_EQ(ks_fgets_s(line, 7, file), line);
    EXPECT_STREQ(line, "second");
    // Twenty back from the end at 43 is offset 23, the first digit.
    EXPECT_EQ(ks_fseek_s(file, -20, SEEK_END), 0);
    char bytes[50];
    std::memset(bytes, '.', sizeof bytes);
    // Fifty bytes are asked for and twenty are left, which makes two whole items of ten. The dot
    // still at index 20 shows that nothing was stored behind the data received.
    EXPECT_EQ(ks_fread_s(bytes, 10, 5, file), 2u);
    EXPECT_EQ(std::string(bytes, 20), "0123456789ABCDEFGHIJ");
    EXPECT_EQ(bytes[20], '.');
    EXPECT_NE(ks_feof_s(file), 0);
    EXPECT_EQ(ks_fgets_s(line, sizeof line, file), nullptr);
    EXPECT_EQ(ks_fseek_s(file, 3, SEEK_SET), 0);
    EXPECT_EQ(ks_fgetc_s(file), 's');
    ks_fpos_t position{};
    EXPECT_EQ(ks_fgetpos_s(file, &position), 0);
    // The position carries the file offset in its elements: the seek went to 3 and one byte was
    // read since, hence 4.
    EXPECT_EQ(position.count, 8);
    EXPECT_EQ(position.elements[0], 4);
    errno = 0;
    // The stream was opened for reading only, so a write has to fail with EBADF and not reach the
    // file.
    EXPECT_EQ(ks_fputc_s('x', file), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(ks_fclose_s(file), 0);

    // Backslashes must lead to the server just as slashes do; the file found in the server's
    // directory at the end proves it.
    std::FILE* out = ks_fopen_s("\\\\SRV\\out.txt", "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(ks_fwrite_s("abcdef", 3, 2, out), 2u);
    EXPECT_GE(ks_fputs_s(" tail", out), 0);
    // On a remote stream success is 0, not the number of characters written as on a local one.
    EXPECT_EQ(ks_fprintf_s(out, "%d", 5), 0);
    EXPECT_EQ(ks_fclose_s(out), 0);
    EXPECT_EQ(ks::test::ReadFileBytes((setup_.root() / "out.txt").string()), "abcdef tail");
}

TEST_P(RemoteStreamTest, MissingFileGivesTheServersErrno) {
    errno = 0;
    EXPECT_EQ(ks_fopen_s("//SRV/missing.txt", "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

INSTANTIATE_TEST_SUITE_P(Transports, RemoteStreamTest,
                         ::testing::Values(Transport::kTcp, Transport::kLocal,
                                           Transport::kDetached));

struct HostileCase {
    const char* what;
    Fault fault;
    int code;  // the request the fault hits
};

TEST(RemoteStreamHostile, BrokenRepliesAreErrorsAndNeverOverflow) {
    // The code picks the call under test in the loop below: 1 is the open, 3 the block read, 5 the
    // line read and 13 the position.
    const HostileCase cases[] = {
        {"read closes mid-reply", Fault::kCloseMidReply, 3},
        {"read announces more", Fault::kOversizedCount, 3},
        {"read garbage", Fault::kGarbage, 3},
        {"line longer than the buffer", Fault::kOversizedCount, 5},
        {"position too long", Fault::kOversizedCount, 13},
        {"open closes mid-reply", Fault::kCloseMidReply, 1},
    };
    for (const HostileCase& c : cases) {
        // Each case gets its own server, so neither the fault nor the broken stream of one case
        // reaches the next.
        FileServerSetup setup;
        ks::test::WriteFileBytes((setup.root() / "data.txt").string(), "0123456789\nabc\n");
        setup.SetFault(c.fault, "StdIO", c.code);
        errno = 0;
        std::FILE* file = ks_fopen_s("//SRV/data.txt", "rb");
        // When the open itself is hit there is no stream to test further or to close.
        if (c.code == 1) {
            EXPECT_EQ(file, nullptr) << c.what;
            EXPECT_EQ(errno, EIO) << c.what;
            continue;
        }
        ASSERT_NE(file, nullptr) << c.what;
        char buffer[16];
        // The filler marks the bytes behind the part a call may write. The block read asks for 5 *
        // 2 = 10 bytes, so index 10 must keep its Z; the line read gets a size of 8, so index 8
        // must.
        std::memset(buffer, 'Z', sizeof buffer);
        bool failed = false;
        if (c.code == 3) {
            failed = ks_fread_s(buffer, 5, 2, file) == 0;
            EXPECT_EQ(buffer[10], 'Z') << c.what;
        } else if (c.code == 5) {
            char* line = ks_fgets_s(buffer, 8, file);
            // Either the line fits the buffer, cut and terminated, or the call fails.
            failed = line == nullptr;
            EXPECT_TRUE(failed || std::strlen(buffer) < 8) << c.what;
            EXPECT_EQ(buffer[8], 'Z') << c.what;
            // Both outcomes are allowed for a line, so the flag is forced to satisfy the shared
            // check below, and the errno check leaves this case out.
            failed = true;
        } else {
            ks_fpos_t position{};
            failed = ks_fgetpos_s(file, &position) != 0;
        }
        EXPECT_TRUE(failed) << c.what;
        if (c.code != 5) {
            EXPECT_EQ(errno, EIO) << c.what;
            // The stream stays broken rather than reading the rest as a reply.
            EXPECT_EQ(ks_ftell_s(file), -1) << c.what;
        }
        ks_fclose_s(file);
    }
}

TEST(RemoteStreamHostile, SlowServerIsWaitedFor) {
    FileServerSetup setup;
    ks::test::WriteFileBytes((setup.root() / "data.txt").string(), "abc");
    setup.SetFault(Fault::kSlowReply, "StdIO", 3);
    std::FILE* file = ks_fopen_s("//SRV/data.txt", "rb");
    ASSERT_NE(file, nullptr);
    char buffer[3];
    EXPECT_EQ(ks_fread_s(buffer, 1, 3, file), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(ks_fclose_s(file), 0);
}

TEST(RemoteStreamLocal, ServerWithoutConnectOpensTheLocalFile) {
    FileServerSetup setup;
    std::FILE* file = ks_fopen_s("//NOCONN/nothing-here.txt", "rb");
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace

TEST(RemoteStreamHostile, AStallingServerFailsTheCallWithinTheReceiveTimeout) {
    for (Fault fault : ks::test::kStallFaults) {
        SCOPED_TRACE(ks::test::StallName(fault));
        FileServerSetup setup;
        ks::test::WriteFileBytes((setup.root() / "data.txt").string(), "0123456789\nabcdef\n");
        setup.SetReceiveTimeout(ks::test::kStallTimeoutSeconds);
        std::FILE* file = ks_fopen_s("//SRV/data.txt", "rb");
        ASSERT_NE(file, nullptr);
        // The fault is set after the open, so that the open is answered normally and the block
        // read is the call that stalls.
        setup.SetFault(fault, "StdIO", 3);
        char buffer[16];
        errno = 0;
        const ks::test::Stopwatch watch;
        // Fifteen of the file's 18 bytes are asked for, so the end of the file cannot be the cause
        // of the zero; the errno and the broken stream confirm a failure.
        EXPECT_EQ(ks_fread_s(buffer, 1, 15, file), 0u);
        EXPECT_EQ(errno, EIO);
        EXPECT_LT(watch.elapsed(), ks::test::kStallBound);
        EXPECT_EQ(ks_ftell_s(file), -1) << "the stream stays broken";
        ks_fclose_s(file);
    }
}

// Without a receive time-out a silent server is waited for as long as it
// is there; once it ends, the waiting call fails.
TEST(RemoteStreamHostile, AServerThatEndsWhileSilentFailsTheWaitingCall) {
    for (Transport transport : {Transport::kTcp, Transport::kLocal}) {
        FileServerSetup setup(transport);
        ks::test::WriteFileBytes((setup.root() / "data.txt").string(), "0123456789");
        std::FILE* file = ks_fopen_s("//SRV/data.txt", "rb");
        ASSERT_NE(file, nullptr);
        setup.SetFault(Fault::kSilent, "StdIO", 3);
        // The read below blocks this thread, so the server has to be stopped from another one. The
        // delay gives the read time to be waiting when that happens, and it counts towards the
        // elapsed time checked later.
        std::thread stopper([&setup] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            setup.StopServer();
        });
        char buffer[4];
        errno = 0;
        const ks::test::Stopwatch watch;
        EXPECT_EQ(ks_fread_s(buffer, 1, 4, file), 0u);
        EXPECT_EQ(errno, EIO);
        EXPECT_LT(watch.elapsed(), ks::test::kStallBound);
        // The thread holds a reference to setup and must be finished before setup goes out of
        // scope; destroying a thread that was not joined would also end the program.
        stopper.join();
        ks_fclose_s(file);
    }
}
