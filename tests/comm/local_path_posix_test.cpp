// The local channel's socket path on POSIX: a Unix socket's address holds
// at most 107 bytes. A longer path is refused with a text that names it,
// never cut; and the tests' own channel directories stay short however
// deep TMPDIR lies.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lib/base/platform/process/environment.h"
#include "lib/comm/comm.h"
#include "tests/comm/comm_support.h"
#include "tests/support/channel_directory.h"

namespace {

using ks::test::EchoClient;
using ks::test::ExchangeThroughEcho;
using ks::test::Pattern;
using ks::test::ScopedChannelDirectory;
using ks::test::ScopedCommEnv;
using ks::test::ScopedCommListener;
using ks::test::ScopedLocalChannels;
using ks::test::ScopedQueue;
using ks::test::Texts;

// On Linux the address has room for 108 bytes, one of them for the closing zero.
constexpr std::size_t kLongestSocketPath = 107;

// A directory below `base` whose socket for `pipe` has a path of `length`
// bytes.
std::string DirectoryForSocketPath(const std::string& base, const std::string& file,
                                   std::size_t length) {
    std::string directory = base;
    // For a length of 107 and a 10-byte file name the directory must have 96 bytes. `length` must
    // exceed the file name's size, or this unsigned subtraction wraps around.
    const std::size_t wanted = length - file.size() - 1;  // "/" before the file
    while (directory.size() < wanted) {
        // Each part costs one more byte for its "/". From a base of 20 bytes to 96, the first
        // round adds 41 and the second 35. A base already longer than `wanted` is returned as it
        // is, so callers check the resulting size.
        const std::size_t part = std::min<std::size_t>(40, wanted - directory.size() - 1);
        directory += "/" + std::string(part, 'd');
    }
    std::filesystem::create_directories(directory);
    // Replaces the mode that the umask left with access for the owner alone, on the last directory
    // only.
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all);
    return directory;
}

struct PathCase {
    std::size_t length;
    bool served;
};

class LocalSocketPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(LocalSocketPathTest, IsServedUpToItsLimitAndRefusedNamingItBeyond) {
    const PathCase& param = GetParam();
    ScopedChannelDirectory top;
    ASSERT_FALSE(top.path().empty());
    const std::string file = "kspath-" + std::to_string(param.length);
    const std::string directory = DirectoryForSocketPath(top.path(), file, param.length);
    // Set before the listener and the environment are made and restored after both are gone, so
    // the two sides look for the socket in the same directory.
    ks::os::ScopedEnv local_dir("KESTRUM_LOCAL_DIR", directory);
    const std::string path = directory + "/" + file;
    // Guards the premise: with a base directory that is too deep, the case would test another
    // length than its name says.
    ASSERT_EQ(path.size(), param.length);
    // The socket file takes only the last part of the pipe name, the text after the pipe prefix.
    const std::string connect = "Protocol=Local;Path=\\\\.\\pipe\\" + file;

    ScopedCommListener echo(connect, EchoClient);
    ScopedCommEnv env;
    ScopedQueue queue;
    // Connecting is tried in the refused cases too, because listener and client must each report
    // the path themselves.
    DBCHANDLE connection = COMMConnectS(queue, env, connect.c_str(), DBC_NTS, nullptr);
    if (param.served) {
        ASSERT_NE(echo.get(), nullptr) << ::testing::PrintToString(echo.Texts());
        ASSERT_NE(connection, nullptr) << ::testing::PrintToString(Texts(queue));
        EXPECT_TRUE(ExchangeThroughEcho(queue, connection, Pattern(1000), 1000));
        COMMDisconnectS(queue, connection);
        return;
    }
    // The whole text is compared, so the message must hold the full path and its true length, for
    // example 108 bytes against at most 107.
    const std::string reason = "File name too long: the socket path \"" + path + "\" takes " +
                               std::to_string(path.size()) + " bytes, a Unix socket at most " +
                               std::to_string(kLongestSocketPath);
    EXPECT_EQ(echo.get(), nullptr);
    const std::vector<std::string> listen_texts = echo.Texts();  // then the port's "Invalid handle"
    ASSERT_FALSE(listen_texts.empty());
    EXPECT_EQ(listen_texts[0], "Local connection error (listen): " + reason);
    EXPECT_EQ(connection, nullptr);
    EXPECT_EQ(Texts(queue),
              std::vector<std::string>{"Local connection error (connect): " + reason});
    // Nothing was made under a cut name.
    EXPECT_TRUE(std::filesystem::is_empty(directory));
}

INSTANTIATE_TEST_SUITE_P(Lengths, LocalSocketPathTest,
                         ::testing::Values(PathCase{kLongestSocketPath, true},
                                           PathCase{kLongestSocketPath + 1, false},
                                           PathCase{150, false}),
                         [](const ::testing::TestParamInfo<PathCase>& param_info) {
                             // Test names may hold only letters, digits and underscores; this
                             // gives Bytes107, Bytes108 and Bytes150.
                             return "Bytes" + std::to_string(param_info.param.length);
                         });

// With a TMPDIR of 150 characters the tests' channels still serve.
TEST(LocalChannelDirectory, ServesBelowADeepTemporaryDirectory) {
    ScopedChannelDirectory top;
    ASSERT_FALSE(top.path().empty());
    // One of the 151 bytes is the separator before a file, which leaves a directory of 150. That
    // alone is beyond the 107 bytes of a socket path, so a socket placed directly in it could not
    // be served.
    const std::string deep = DirectoryForSocketPath(top.path(), "", 151);
    ASSERT_EQ(deep.size(), 150u);
    // Must be set before `channels` is made, so that its directory is chosen with the deep TMPDIR
    // in force.
    ks::os::ScopedEnv tmpdir("TMPDIR", deep);
    ScopedLocalChannels channels;
    const std::string connect = "Protocol=Local;Path=" + ScopedLocalChannels::NewPipeName();
    ScopedCommListener echo(connect, EchoClient);
    ASSERT_NE(echo.get(), nullptr) << ::testing::PrintToString(echo.Texts());
    ScopedCommEnv env;
    ScopedQueue queue;
    DBCHANDLE connection = COMMConnectS(queue, env, connect.c_str(), DBC_NTS, nullptr);
    ASSERT_NE(connection, nullptr) << ::testing::PrintToString(Texts(queue));
    EXPECT_TRUE(ExchangeThroughEcho(queue, connection, Pattern(1000), 1000));
    COMMDisconnectS(queue, connection);
}

}  // namespace
