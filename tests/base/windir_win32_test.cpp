/*
 * Compares the default directory with the answer of GetWindowsDirectoryA, less a trailing
 * backslash, which is present when Windows sits in a drive's root.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "lib/base/platform/files/windir.h"

namespace {

TEST(WindowsDirectoryWin32, DefaultsToTheSystemsWindowsDirectory) {
    char system_dir[MAX_PATH] = "";
    UINT length = GetWindowsDirectoryA(system_dir, sizeof system_dir);
    ASSERT_GT(length, 0u);
    std::string expected(system_dir, length);
    if (expected.back() == '\\') {
        expected.pop_back();
    }
    EXPECT_EQ(ks::os::DefaultWindowsDirectory(), expected);
    EXPECT_EQ(ks::os::PathSeparator(), '\\');
}

}  // namespace
