/*
 * Checks where temporary files and directories are made, what state they start in and how they
 * disappear. Most tests make a scratch directory and point the environment at it, so everything
 * created lands where it can be counted. The redirection is declared after the scratch directory
 * and so ends first: the old variables are back before the directory is removed.
 */
#include "lib/base/platform/files/tempfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/windir.h"

namespace {

namespace fs = std::filesystem;
using ks::os::ScopedEnv;
using ks::os::ScopedTempDirectory;

// A default-made iterator is the end mark, so equality means there was no first entry.
bool IsEmptyDirectory(const std::string& path) {
    return fs::is_directory(path) && fs::directory_iterator(path) == fs::directory_iterator();
}

// Points every variable that names the temporary directory, on either
// system, at `dir`.
struct TempDirectoryAt {
    // Each member restores its own variable when the object goes, so the redirection lasts as long
    // as the object.
    explicit TempDirectoryAt(const std::string& dir)
        : tmpdir("TMPDIR", dir), tmp("TMP", dir), temp("TEMP", dir) {}
    ScopedEnv tmpdir, tmp, temp;
};

TEST(TempDirectory, IsAnExistingDirectoryWithoutTrailingSeparator) {
    std::string dir = ks::os::TempDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(fs::is_directory(dir)) << dir;
    EXPECT_NE(dir.back(), ks::os::PathSeparator()) << dir;
}

TEST(TempDirectory, FollowsTheEnvironment) {
    ScopedTempDirectory scratch;
    ASSERT_FALSE(scratch.path().empty());
    // The separator added here must be gone from the result below, which is compared with the
    // plain path.
    TempDirectoryAt redirected(scratch.path() + ks::os::PathSeparator());
    EXPECT_EQ(ks::os::TempDirectory(), scratch.path());
    std::string file = ks::os::CreateTempFile("kst");
    EXPECT_EQ(fs::path(file).parent_path(), fs::path(scratch.path()));
}

TEST(AnonymousTempFile, HoldsWhatIsWrittenAndLeavesNothingBehind) {
    ScopedTempDirectory scratch;
    ASSERT_FALSE(scratch.path().empty());
    TempDirectoryAt redirected(scratch.path());

    // Two files are open at once to show that they do not share contents or position.
    std::FILE* first = ks::os::OpenAnonymousTempFile();
    std::FILE* second = ks::os::OpenAnonymousTempFile();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Binary: line ends must come back as written.
    std::string data = "line\r\nnext\n\x1a" + std::string(100000, 'x');
    ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), first), data.size());
    ASSERT_GE(std::fputs("other", second), 0);
    // A stream needs a repositioning call between writing and reading.
    std::rewind(first);
    std::string back(data.size(), '\0');
    ASSERT_EQ(std::fread(back.data(), 1, back.size(), first), data.size());
    EXPECT_EQ(back, data);
    // Nothing may follow the data: a line end widened on writing would leave extra bytes here.
    EXPECT_EQ(std::fgetc(first), EOF);
    std::rewind(second);
    char other[16] = "";
    // Asks for 16 bytes but gets the 5 that were written; the zeroed buffer then ends the string.
    EXPECT_EQ(std::fread(other, 1, sizeof other, second), 5u);
    EXPECT_STREQ(other, "other");

    EXPECT_EQ(std::fclose(first), 0);
    EXPECT_EQ(std::fclose(second), 0);
    // Both files are closed by now, and neither may have left an entry.
    EXPECT_TRUE(IsEmptyDirectory(scratch.path()));
}

// Names are returned as full paths directly below the temporary directory. The files and
// directories already exist on return, which is what keeps a second call with the same prefix from
// getting the same name.
TEST(TempNames, FilesAndDirectoriesAreNewEmptyAndDistinct) {
    ScopedTempDirectory scratch;
    ASSERT_FALSE(scratch.path().empty());
    TempDirectoryAt redirected(scratch.path());

    std::string file1 = ks::os::CreateTempFile("kst");
    std::string file2 = ks::os::CreateTempFile("kst");
    std::string dir1 = ks::os::CreateTempDirectory("ksd");
    std::string dir2 = ks::os::CreateTempDirectory("ksd");
    for (const std::string* path : {&file1, &file2, &dir1, &dir2}) {
        ASSERT_FALSE(path->empty());
        EXPECT_EQ(fs::path(*path).parent_path(), fs::path(scratch.path())) << *path;
    }
    EXPECT_NE(file1, file2);
    EXPECT_NE(dir1, dir2);
    for (const std::string& file : {file1, file2}) {
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_EQ(fs::file_size(file), 0u);
        EXPECT_EQ(fs::path(file).filename().string().rfind("kst", 0), 0u) << file;
    }
    for (const std::string& dir : {dir1, dir2}) {
        EXPECT_TRUE(IsEmptyDirectory(dir)) << dir;
        EXPECT_EQ(fs::path(dir).filename().string().rfind("ksd", 0), 0u) << dir;
    }
}

TEST(TempNames, CreationFailsInAMissingDirectory) {
    ScopedTempDirectory scratch;
    // The variables name a directory that is not there, so each creator must report failure, by an
    // empty name or a null stream, rather than make the directory.
    TempDirectoryAt redirected(scratch.File("missing"));
    EXPECT_EQ(ks::os::CreateTempFile("kst"), "");
    EXPECT_EQ(ks::os::CreateTempDirectory("ksd"), "");
    EXPECT_EQ(ks::os::OpenAnonymousTempFile(), nullptr);
}

TEST(ScopedTempDirectory, RemovesEverythingInsideWhenItGoes) {
    std::string path;
    {
        ScopedTempDirectory dir;
        path = dir.path();
        ASSERT_TRUE(fs::is_directory(path));
        // Two levels of directories and a file make sure that removal goes down the tree, since a
        // plain directory removal fails on one that is not empty.
        fs::create_directories(dir.File("sub") + ks::os::PathSeparator() + "deeper");
        std::FILE* file = std::fopen(dir.File("data.txt").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // Closed before the scope ends, because Windows does not normally delete a file that is
        // still open.
        std::fclose(file);
        EXPECT_TRUE(fs::exists(dir.File("data.txt")));
    }
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
