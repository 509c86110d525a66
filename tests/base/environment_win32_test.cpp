#include <gtest/gtest.h>
#include <windows.h>

#include "lib/base/platform/process/environment.h"

namespace {

// The system's libraries and child processes read the Win32 environment,
// not the C run time's copy: both directions must agree with it.
TEST(EnvironmentWin32, SharesTheWin32Environment) {
    ks::os::ScopedEnv scoped("KS_ENVIRONMENT_SHARED", "ours");
    char seen[64] = "";
    ASSERT_EQ(GetEnvironmentVariableA("KS_ENVIRONMENT_SHARED", seen, sizeof seen), 4u);
    EXPECT_STREQ(seen, "ours");
    ASSERT_TRUE(SetEnvironmentVariableA("KS_ENVIRONMENT_SHARED", "theirs"));
    EXPECT_EQ(ks::os::GetEnv("KS_ENVIRONMENT_SHARED"), "theirs");
    ASSERT_TRUE(SetEnvironmentVariableA("KS_ENVIRONMENT_SHARED", ""));
    EXPECT_EQ(ks::os::GetEnv("KS_ENVIRONMENT_SHARED"), "");
}

}  // namespace
