/*
 * Checks that an anonymous temporary file has lost its name while still open.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "lib/base/platform/files/tempfile.h"

namespace {

TEST(AnonymousTempFilePosix, HasNoNameWhileOpen) {
    std::FILE* file = ks::os::OpenAnonymousTempFile();
    ASSERT_NE(file, nullptr);
    // Linux shows an open descriptor as a link here and marks the target once the name is removed.
    std::string link = "/proc/self/fd/" + std::to_string(fileno(file));
    std::string target = std::filesystem::read_symlink(link).string();
    EXPECT_TRUE(target.ends_with(" (deleted)")) << target;
    EXPECT_EQ(std::fclose(file), 0);
}

}  // namespace
