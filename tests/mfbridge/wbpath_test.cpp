// GetMfWorkbenchPath: the directory above the one holding "CHECK.LBR".

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lib/base/platform/process/dynlib.h"
#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "tests/support/scratch_files.h"

namespace {

using WorkbenchPath = const char* (*)();

// Runs each test with COBDIR under its control: SetUp loads the library and keeps the old value,
// and TearDown puts it back. COBDIR belongs to the whole process, so a test that left it changed
// would affect those that run after it.
class Workbench : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(library_.Load(KS_WBPATH)) << library_.error();
        get_ = library_.FindFunction<WorkbenchPath>("GetMfWorkbenchPath");
        ASSERT_NE(get_, nullptr);
        // Saved as an optional, so that TearDown can tell an unset variable from one set to empty
        // text.
        saved_ = ks::os::GetEnv("COBDIR");
    }
    void TearDown() override {
        if (saved_) {
            ks::os::SetEnv("COBDIR", *saved_);
        } else {
            ks::os::UnsetEnv("COBDIR");
        }
    }
    std::string Path() { return get_(); }

    ks::os::ScopedTempDirectory dir_;

  private:
    ks::os::DynamicLibrary library_;
    // Points into library_, so it may be called only while that stays loaded.
    WorkbenchPath get_ = nullptr;
    std::optional<std::string> saved_;
};

TEST_F(Workbench, TheFirstCobdirEntryHoldingTheFileGivesItsParent) {
    const auto bin = std::filesystem::path(dir_.path()) / "mf" / "bin";
    std::filesystem::create_directories(bin);
    ASSERT_TRUE(ks::test::WriteFileBytes((bin / "CHECK.LBR").string(), ""));
    // The first entry has no file and must be skipped; the second, ".../mf/bin", gives ".../mf".
    ks::os::SetEnv("COBDIR", dir_.File("none") + ";" + bin.string());
    EXPECT_EQ(Path(), (std::filesystem::path(dir_.path()) / "mf").string());
}

TEST_F(Workbench, NoFileGivesAnEmptyPath) {
    ks::os::SetEnv("COBDIR", dir_.path());
    EXPECT_EQ(Path(), "");
    ks::os::UnsetEnv("COBDIR");
    EXPECT_EQ(Path(), "");
}

TEST_F(Workbench, TheCurrentDirectoryComesFirst) {
    const auto here = std::filesystem::path(dir_.path()) / "here";
    std::filesystem::create_directories(here);
    ASSERT_TRUE(ks::test::WriteFileBytes((here / "CHECK.LBR").string(), ""));
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(here);
    ks::os::SetEnv("COBDIR", "/elsewhere");
    const std::string path = Path();
    // Restored before the check, so that a failed expectation cannot leave later tests in "here".
    std::filesystem::current_path(saved);
    EXPECT_EQ(path, dir_.path());
}

}  // namespace
