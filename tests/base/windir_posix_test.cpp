/*
 * Checks the POSIX default directory and separator, and that an override of "/" shrinks to
 * nothing, so a join yields one leading slash.
 */
#include <gtest/gtest.h>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/windir.h"

namespace {

TEST(WindowsDirectoryPosix, DefaultsToEtcKestrumAndJoinsWithSlash) {
    EXPECT_EQ(ks::os::DefaultWindowsDirectory(), "/etc/kestrum");
    EXPECT_EQ(ks::os::PathSeparator(), '/');
    ks::os::ScopedEnv windir("KESTRUM_WINDIR", "/");
    EXPECT_EQ(ks::os::WindowsDirectory() + ks::os::PathSeparator() + "kestrum.ini", "/kestrum.ini");
}

}  // namespace
