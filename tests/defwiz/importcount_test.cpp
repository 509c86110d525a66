// The count of the files an import of dropped paths reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "generator/schema/wizard/importcount.h"
#include "lib/base/platform/files/tempfile.h"
#include "tests/support/scratch_files.h"

namespace {

namespace fs = std::filesystem;

// Checks how a list of dropped paths becomes a count of files, how such a count is cut down to a
// progress range, and which paths pass as an existing directory. The tests that need files build
// them in a scratch directory of their own, and the range test works on plain numbers.
TEST(ImportCount, CountsRegularFilesBelowDroppedDirectories) {
    const ks::os::ScopedTempDirectory dir("importcount");
    const fs::path root = dir.path();
    fs::create_directories(root / "tree" / "a" / "b");
    fs::create_directories(root / "tree" / "empty");
    for (const char* name : {"tree/one.cbl", "tree/a/two.cbl", "tree/a/b/three.cpy", "alone.cbl"}) {
        ks::test::WriteFileBytes((root / name).string(), "x");
    }
    const std::string tree = (root / "tree").string();
    const std::string alone = (root / "alone.cbl").string();
    const std::string missing = (root / "missing").string();
    // One file at each of three depths gives 3: the directories themselves are not counted, and
    // the .cpy file counts like the .cbl ones.
    EXPECT_EQ(ks::defwiz::CountImportFiles({tree}), 3);
    EXPECT_EQ(ks::defwiz::CountImportFiles({alone}), 1);
    // 3 + 1 + 0: a missing path adds nothing and does not stop the others from being counted.
    EXPECT_EQ(ks::defwiz::CountImportFiles({tree, alone, missing}), 4);
    EXPECT_EQ(ks::defwiz::CountImportFiles({missing}), 0);
    EXPECT_EQ(ks::defwiz::CountImportFiles({(root / "tree" / "empty").string()}), 0);
}

TEST(ImportCount, ProgressRangeKeepsSixteenBits) {
    EXPECT_EQ(ks::defwiz::ProgressRange(3), 3);
    EXPECT_EQ(ks::defwiz::ProgressRange(65535), 65535);
    // 65537 is 65536 + 1, so its low sixteen bits leave 1: the range wraps and is not capped at
    // 65535.
    EXPECT_EQ(ks::defwiz::ProgressRange(65537), 1);
}

}  // namespace

namespace {

// A missing local directory does not exist, although its listing opens
// (empty); a file is no directory.
TEST(ImportCount, DirectoryExistsOnlyForDirectories) {
    const ks::os::ScopedTempDirectory dir("outputdir");
    ks::test::WriteFileBytes(dir.File("file.txt"), "x");
    EXPECT_TRUE(ks::defwiz::DirectoryExists(dir.path()));
    EXPECT_TRUE(ks::defwiz::DirectoryExists(ks::defwiz::AsListedDirectory(dir.path())));
    EXPECT_FALSE(ks::defwiz::DirectoryExists(dir.File("missing")));
    EXPECT_FALSE(ks::defwiz::DirectoryExists(dir.File("file.txt")));
    EXPECT_FALSE(ks::defwiz::DirectoryExists(""));
}

}  // namespace
