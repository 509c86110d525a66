/*
 * Checks that errno values give the system's own message text.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "lib/base/platform/syserror.h"

namespace {

TEST(SystemErrorPosix, TextOfAnErrnoValue) {
    EXPECT_EQ(ks::os::SystemErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(ks::os::SystemErrorText(ECONNREFUSED), "Connection refused");
}

}  // namespace
