// The absolute-path test, the current directory and file status.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib/base/platform/threads/oswrap.h"

namespace {

namespace fs = std::filesystem;

// Only the backslash counts as a separator, so "C:/x" and "//srv/x" are not absolute. A drive
// needs a letter, which rules out "1:\x", and a backslash after the colon, since "C:x" depends on
// the current directory of that drive. Null and empty paths give 0.
TEST(AbsolutePath, ABackslashOrADriveWithBackslashMakesAPathAbsolute) {
    struct Case {
        const char* path;
        int absolute;
    } cases[] = {
        {"C:\\x", 1}, {"c:\\", 1},  {"\\x", 1},     {"\\\\srv\\x", 1}, {"\\", 1},
        {"x\\y", 0},  {"/x", 0},    {"//srv/x", 0}, {"C:", 0},         {"C:x", 0},
        {"C:/x", 0},  {"1:\\x", 0}, {"", 0},        {nullptr, 0},      {".\\x", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path != nullptr ? c.path : "(null)");
        EXPECT_EQ(ks_isabspath_s(c.path), c.absolute);
    }
}

TEST(CurrentDirectory, IsCopiedWhenItFitsWithItsNul) {
    const std::string expected = fs::current_path().string();
    // Without a buffer the function allocates the text itself, and the caller releases it with
    // free.
    char* fresh = ks_getcwd_s(nullptr, 0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(std::string(fresh), expected);
    std::free(fresh);

    // The capacity includes the terminating NUL, so this is the smallest one that works.
    const int exact = static_cast<int>(expected.size()) + 1;
    // Eight spare characters behind the stated capacity reveal a write past it.
    std::string buffer(exact + 8, 'X');
    EXPECT_EQ(ks_getcwd_s(buffer.data(), exact), buffer.data());
    EXPECT_EQ(std::string(buffer.c_str()), expected);
    EXPECT_EQ(buffer[exact], 'X') << "nothing written beyond the capacity";

    // One character too few and a capacity of zero must both fail and leave the buffer as it was.
    std::string short_buffer(exact, 'X');
    EXPECT_EQ(ks_getcwd_s(short_buffer.data(), exact - 1), nullptr);
    EXPECT_EQ(ks_getcwd_s(short_buffer.data(), 0), nullptr);
    EXPECT_EQ(short_buffer, std::string(exact, 'X'));
}

class FileStatus : public testing::Test {
  protected:
    void SetUp() override {
        // TearDown deletes this directory with everything in it, so the name must not be shared.
        // It combines the seed with the address of the fixture object.
        dir_ = fs::temp_directory_path() /
               ("ks_stat_" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) + "_" +
                std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(FileStatus, TellsFilesFromDirectoriesAndGivesTheSize) {
    const fs::path file = dir_ / "data.bin";
    // The temporary stream is closed at the end of this statement, so all 1234 bytes are in the
    // file before its status is read.
    std::ofstream(file, std::ios::binary) << std::string(1234, 'z');
    KSSTAT info{};
    ASSERT_EQ(ks_stat_s(file.string().c_str(), &info), 0);
    EXPECT_EQ(info.mode & KS_S_IFMT, KS_S_IFREG);
    EXPECT_EQ(info.size, 1234);
    EXPECT_NE(info.mode & KS_S_IREAD, 0u);
    EXPECT_NE(info.mode & KS_S_IWRITE, 0u);
    EXPECT_GT(info.mtime, 946684800) << "after 2000-01-01";

    KSSTAT dir_info{};
    ASSERT_EQ(ks_stat_s(dir_.string().c_str(), &dir_info), 0);
    EXPECT_EQ(dir_info.mode & KS_S_IFMT, KS_S_IFDIR);
}

TEST_F(FileStatus, AMissingFileFailsWithErrno) {
    KSSTAT info{};
    // Cleared first, so ENOENT can only come from the call below.
    errno = 0;
    EXPECT_EQ(ks_stat_s((dir_ / "missing").string().c_str(), &info), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(ks_stat_s(nullptr, &info), -1);
    EXPECT_EQ(ks_stat_s(dir_.string().c_str(), nullptr), -1);
}

}  // namespace
