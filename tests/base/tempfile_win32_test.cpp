/*
 * Checks that an anonymous temporary file on Windows is visible in its directory but closed to
 * others while open, and gone once closed.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"

namespace {

namespace fs = std::filesystem;

TEST(AnonymousTempFileWin32, NoOneElseCanOpenItWhileOpen) {
    ks::os::ScopedTempDirectory scratch;
    ASSERT_FALSE(scratch.path().empty());
    ks::os::ScopedEnv tmp("TMP", scratch.path());
    std::FILE* file = ks::os::OpenAnonymousTempFile();
    ASSERT_NE(file, nullptr);
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
        ++entries;
        // Offers every kind of sharing, so a refusal comes from how the first handle was opened
        // and not from what is asked here.
        HANDLE other = CreateFileA(entry.path().string().c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(other, INVALID_HANDLE_VALUE) << entry.path();
        if (other != INVALID_HANDLE_VALUE) {
            CloseHandle(other);
        }
    }
    // Without this count an empty directory would let the loop pass with nothing tried.
    EXPECT_EQ(entries, 1) << "the file lives in the temporary directory";
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_TRUE(fs::is_empty(scratch.path()));
}

}  // namespace
