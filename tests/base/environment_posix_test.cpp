#include <gtest/gtest.h>

#include <cstdlib>

#include "lib/base/platform/process/environment.h"

namespace {

// Other code of the process (and libraries we call) reads the C library's
// environment: both directions must agree.
TEST(EnvironmentPosix, SharesTheCLibraryEnvironment) {
    ks::os::ScopedEnv scoped("KS_ENVIRONMENT_SHARED", "ours");
    const char* seen = std::getenv("KS_ENVIRONMENT_SHARED");
    ASSERT_NE(seen, nullptr);
    EXPECT_STREQ(seen, "ours");
    ASSERT_EQ(setenv("KS_ENVIRONMENT_SHARED", "theirs", 1), 0);
    EXPECT_EQ(ks::os::GetEnv("KS_ENVIRONMENT_SHARED"), "theirs");
}

}  // namespace
