// Without a socket library the TCP module makes no environment and says
// nothing; the transport environment is still made, and a TCP connect then
// fails through the TCP module's handle checks.
#include <gtest/gtest.h>

#include "lib/base/platform/process/environment.h"
#include "lib/comm/comm.h"
#include "tests/comm/comm_support.h"

namespace {

using ks::test::ScopedQueue;
using ks::test::Texts;

// Points the three socket libraries at files that do not exist.
class MissingSocketLibraries {
  public:
    MissingSocketLibraries() {
        for (const char* variable : kVariables) {
            ks::os::SetEnv(variable, "C:\\no-such-directory\\missing.dll");
        }
    }
    ~MissingSocketLibraries() {
        for (const char* variable : kVariables) {
            ks::os::UnsetEnv(variable);
        }
    }
    MissingSocketLibraries(const MissingSocketLibraries&) = delete;
    MissingSocketLibraries& operator=(const MissingSocketLibraries&) = delete;

  private:
    static constexpr const char* kVariables[] = {
        "KESTRUM_LIBRARY_WS2_32", "KESTRUM_LIBRARY_WSOCK32", "KESTRUM_LIBRARY_WSOCK32N"};
};

TEST(InetWin32, AMissingSocketLibraryLeavesOnlyTheHandleChecks) {
    MissingSocketLibraries missing;
    ScopedQueue queue;
    DBCHANDLE env = COMMAllocEnvS(queue, nullptr, 0);
    ASSERT_NE(env, nullptr);
    EXPECT_TRUE(Texts(queue).empty()) << "no message for the missing library";
    EXPECT_EQ(COMMConnectS(queue, env, "Protocol=TCP;Host=127.0.0.1;Port=1", DBC_NTS, nullptr),
              nullptr);
    const std::vector<std::string> texts = Texts(queue);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0] == "Invalid handle" || texts[0] == "Invalid function sequence")
        << texts[0];
    COMMFreeEnvS(queue, env);
}

}  // namespace
