// Path joining: local rules of this platform, and server paths joined by the
// test file server over each transport.
#include "lib/wire/dbcjoin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_server_setup.h"
#include "tests/support/queue_records.h"
#include "tests/support/queue_state_list.h"

namespace {

using ks::peers::Fault;
using ks::peers::Transport;
using ks::test::DrainQueue;
using ks::test::FileServerSetup;
using ks::test::ScopedQueue;

#ifdef _WIN32
// Joins and splits paths through the library and compares the results, for paths handled locally
// and for paths that start with a server's name. Join wraps one call with its own queue and a
// guarded buffer, and returns path, code and states together. FileServerSetup provides the names:
// SRV is answered by a running test server, while NOCONN has no connection and falls back to local
// rules. This separator is the one the local rules insert; results from the server use forward
// slashes whatever the platform.
constexpr const char* kSep = "\\";
#else
constexpr const char* kSep = "/";
#endif

struct Joined {
    std::string path;
    DBCRETURN code;
    std::vector<std::string> states;
};

// Uses a queue of its own, so the states belong to this call alone. A small capacity makes the
// path come out cut.
Joined Join(const std::string& directory, const std::string& file, DBCLEN capacity = 512) {
    ScopedQueue queue;
    // One byte more than the call is told about. It must still be Z afterwards, which proves that
    // nothing was written past the capacity.
    std::vector<char> out(static_cast<std::size_t>(capacity) + 1, 'Z');
    Joined joined;
    joined.code = DBCJoinPathS(queue, directory.c_str(), DBC_NTS, file.c_str(), DBC_NTS, out.data(),
                               capacity);
    EXPECT_EQ(out.back(), 'Z');
    joined.path = out.data();
    joined.states = ks::test::StateList(queue);
    return joined;
}

TEST(PathJoining, LocalRules) {
    FileServerSetup setup;  // "NOCONN" has no "Connect": joined here
    struct Case {
        std::string directory, file, joined;
    };
    const std::string sep = kSep;
    // One separator ends up between the parts: an existing one at the directory's end is kept,
    // those leading the file are dropped, and sep is inserted only if the directory has none. Thus
    // "/data/" and "//cust.dat" give "/data/cust.dat". Trailing blanks go from a directory that
    // has a name, but an empty or blank directory is put in front as it is.
    const Case cases[] = {
        {"C:\\data", "cust.dat", "C:\\data" + sep + "cust.dat"},
        {"C:\\data\\", "\\cust.dat", "C:\\data\\cust.dat"},
        {"/data/", "//cust.dat", "/data/cust.dat"},
        {"/data  ", "cust.dat", "/data" + sep + "cust.dat"},
        {"", "\\cust.dat", "\\cust.dat"},
        {"   ", "cust.dat", "   cust.dat"},
        {"/data", "", "/data"},
        {"/data", "   ", "/data"},
        {"//NOCONN/dir", "f.dat", "//NOCONN/dir" + sep + "f.dat"},
        {"//UNKNOWN/dir/", "f.dat", "//UNKNOWN/dir/f.dat"},
    };
    for (const Case& c : cases) {
        const Joined joined = Join(c.directory, c.file);
        EXPECT_EQ(joined.path, c.joined) << c.directory << " + " << c.file;
        EXPECT_EQ(joined.code, DBC_SUCCESS);
    }
    // Six bytes hold "/data" and its NUL, so the rest is lost with a warning.
    const Joined cut = Join("/data", "cust.dat", 6);
    EXPECT_EQ(cut.path, "/data");
    EXPECT_EQ(cut.states, std::vector<std::string>{"01004"});
    ScopedQueue queue;
    char out[64];
    CONFJoinPathS(queue, "/a", DBC_NTS, "b", DBC_NTS, out, sizeof out);
    EXPECT_EQ(std::string(out), std::string("/a") + sep + "b");
}

TEST(PathJoining, ServerPathsAreJoinedByTheServer) {
    for (Transport transport : {Transport::kTcp, Transport::kLocal, Transport::kDetached}) {
        FileServerSetup setup(transport);
        // The backslashes go in on purpose: the path comes back with forward slashes and a single
        // separator before the file name.
        const Joined joined = Join("\\\\SRV\\dir\\", "cust.dat");
        EXPECT_EQ(joined.path, "//SRV/dir/cust.dat") << static_cast<int>(transport);
        EXPECT_TRUE(joined.states.empty()) << joined.states.size();
    }
}

TEST(PathJoining, FailedServerLeavesTheBarePrefixAndAnError) {
    FileServerSetup setup;
    const Joined refused = Join("//SRV/dir", "bad*name");
    // The output is not left empty on failure but holds the server prefix, so callers have to look
    // at the code. A name the server refuses gives "HY000"; a reply that breaks off or makes no
    // sense gives "08S01".
    EXPECT_EQ(refused.path, "//SRV/");
    EXPECT_EQ(refused.code, DBC_ERROR);
    EXPECT_EQ(refused.states, std::vector<std::string>{"HY000"});
    for (Fault fault : {Fault::kCloseMidReply, Fault::kGarbage}) {
        setup.SetFault(fault, "Base");
        const Joined broken = Join("//SRV/dir", "cust.dat");
        EXPECT_EQ(broken.path, "//SRV/") << static_cast<int>(fault);
        EXPECT_EQ(broken.code, DBC_ERROR);
        EXPECT_EQ(broken.states, std::vector<std::string>{"08S01"}) << static_cast<int>(fault);
    }
}

TEST(PathJoining, RemoveFileNameAndAbsolutePaths) {
    FileServerSetup setup;
    std::filesystem::create_directories(setup.root() / "sub");
    // Lies in the server's root, so the same file can be reached as a local path and as
    // "//SRV/sub/f.txt".
    ks::test::WriteFileBytes((setup.root() / "sub" / "f.txt").string(), "x");
    ScopedQueue queue;
    char out[512];
    // The calls share one buffer, so the lambda returns a copy before the next call overwrites it.
    const auto remove = [&](const std::string& path) {
        DBCRemoveFileNameS(queue, path.c_str(), DBC_NTS, out, sizeof out);
        return std::string(out);
    };
    const std::string root = setup.root().string();
    // The last part is removed only if it is an existing file. A directory and a missing file
    // leave the path unchanged, on the server as well as locally.
    EXPECT_EQ(remove(root + "/sub/f.txt"), root + "/sub");
    EXPECT_EQ(remove(root + "/sub"), root + "/sub");
    EXPECT_EQ(remove(root + "/sub/missing.txt"), root + "/sub/missing.txt");
    EXPECT_EQ(remove("//SRV/sub/f.txt"), "//SRV/sub");
    EXPECT_EQ(remove("//SRV/sub"), "//SRV/sub");
    // Without a connection nothing can be asked about the path, and the bare prefix remains, with
    // no message.
    EXPECT_EQ(remove("//NOCONN/sub/f.txt"), "//NOCONN/");
    EXPECT_TRUE(DrainQueue(queue).empty());

    struct Case {
        const char* path;
        int absolute;
    };
    // For a server path the part behind the name decides: "//SRV//abs" leaves "/abs", which is
    // absolute, while "//SRV/rel" leaves "rel". Without a connection the answer is 0.
    const Case cases[] = {
#ifdef _WIN32
        {"C:\\x", 1},     {"\\x", 1},        {"/x", 0},
        {"x\\y", 0},
#else
        {"/x", 1},        {"x/y", 0},        {"C:\\x", 0},
#endif
        {"//SRV/rel", 0}, {"//SRV//abs", 1}, {"//NOCONN//abs", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DBCIsAbsolutePathS(queue, c.path, DBC_NTS), c.absolute) << c.path;
    }
    EXPECT_TRUE(DrainQueue(queue).empty());
}

// A "no data" (a file not found before) or a warning the caller's queue
// holds does not read as the end of the server's reply, and stays.
TEST(PathJoining, ServerRepliesAreReadWhateverTheCallersQueueHolds) {
    FileServerSetup setup;
    for (const DBCRETURN earlier : {DBC_NO_DATA, DBC_SUCCESS_WITH_INFO}) {
        ScopedQueue queue;
        // The two states differ in kind: the first sets a code without a message record, the
        // second registers a complete warning.
        if (earlier == DBC_NO_DATA) {
            DBCRegisterMsgCodeS(queue, DBC_NO_DATA);
        } else {
            DBCRegisterMsgS(queue, "01000", 0, DBC_SUCCESS_WITH_INFO, "Earlier warning");
        }
        char out[512];
        CONFJoinPathS(queue, "//SRV/dir", DBC_NTS, "f.dat", DBC_NTS, out, sizeof out);
        EXPECT_EQ(std::string(out), "//SRV/dir/f.dat") << earlier;
        EXPECT_EQ(DBCIsAbsolutePathS(queue, "//SRV//abs", DBC_NTS), 1) << earlier;
        // Both calls succeeded, yet the earlier code still stands: a successful exchange with the
        // server does not reset the caller's queue.
        EXPECT_EQ(DBCGetMsgCodeS(queue), earlier);
    }
}

}  // namespace
