/*
 * Checks how the KESTRUM_WINDIR override and the platform default decide the directory, and that a
 * name joined to the result opens a real file. A ScopedEnv sets the variable for one loop pass or
 * one test.
 */
#include "lib/base/platform/files/windir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"

namespace {

using ks::os::ScopedEnv;
using ks::os::WindowsDirectory;

TEST(WindowsDirectory, OverrideLosesItsTrailingSeparators) {
    struct Case {
        const char* configured;
        const char* expected;
    };
    // Slashes and backslashes are both stripped, however many trail. "/" becomes the empty string,
    // to which a join adds the separator back.
    std::vector<Case> cases = {
        {"/opt/ks", "/opt/ks"},   {"/opt/ks/", "/opt/ks"}, {"/opt/ks//", "/opt/ks"},
        {"C:\\KS\\", "C:\\KS"},   {"C:\\", "C:"},          {"/", ""},
        {"relative", "relative"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configured);
        ScopedEnv windir("KESTRUM_WINDIR", c.configured);
        EXPECT_EQ(WindowsDirectory(), c.expected);
    }
}

TEST(WindowsDirectory, UnsetOrEmptyOverrideGivesThePlatformDefault) {
    std::string fallback = ks::os::DefaultWindowsDirectory();
    ASSERT_FALSE(fallback.empty());
    // The first value leaves the variable unset, the second sets it to an empty string.
    for (std::optional<std::string_view> configured :
         {std::optional<std::string_view>(), std::optional<std::string_view>("")}) {
        ScopedEnv windir("KESTRUM_WINDIR", configured);
        EXPECT_EQ(WindowsDirectory(), fallback);
    }
}

TEST(WindowsDirectory, JoinedNameOpensTheFileInTheConfiguredDirectory) {
    ks::os::ScopedTempDirectory dir;
    ASSERT_FALSE(dir.path().empty());
    std::FILE* out = std::fopen(dir.File("kestrum.ini").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("[Servers]\n", out);
    std::fclose(out);

    // The trailing separator is deliberate: the stripping and the join are tested together against
    // a real directory.
    ScopedEnv windir("KESTRUM_WINDIR", dir.path() + ks::os::PathSeparator());
    std::string path = WindowsDirectory() + ks::os::PathSeparator() + "kestrum.ini";
    std::FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr) << path;
    char line[32] = "";
    EXPECT_NE(std::fgets(line, sizeof line, in), nullptr);
    std::fclose(in);
    EXPECT_STREQ(line, "[Servers]\n");
}

}  // namespace
