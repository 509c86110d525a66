// Where the file kind keeps its bytes: an anonymous file that is gone once
// the store is destroyed, never a file in the root of the current drive
// (where ordinary users may not write).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/files/tempfile.h"
#include "lib/base/containers/vmem.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> Entries(const fs::path& directory) {
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        names.insert(it->path().filename().string());
    }
    return names;
}

std::set<std::string> Added(const std::set<std::string>& before,
                            const std::set<std::string>& after) {
    std::set<std::string> added;
    for (const std::string& name : after) {
        if (before.count(name) == 0) {
            added.insert(name);
        }
    }
    return added;
}

TEST(VMemTempFile, LeavesNothingBehindAndNothingInTheDriveRoot) {
    // A temporary directory of this test's own (TMPDIR on POSIX, TMP on
    // Windows), so that no other program's files come and go in it.
    const ks::os::ScopedTempDirectory own("ksvmem");
    ASSERT_FALSE(own.path().empty());
    const ks::os::ScopedEnv tmpdir("TMPDIR", own.path());
    const ks::os::ScopedEnv tmp("TMP", own.path());
    ASSERT_EQ(ks::os::TempDirectory(), own.path());
    const fs::path temp = own.path();
    const fs::path root = fs::current_path().root_path();
    ASSERT_TRUE(Entries(temp).empty());
    const auto root_before = Entries(root);

    KSVMEM vmem = ks_vmcreate(KS_VM_FILE);
    ASSERT_NE(vmem, nullptr);
    const char data[] = "bytes of a work file";
    ASSERT_EQ(ks_vmput(vmem, 1000000, sizeof data, data), sizeof data);
    EXPECT_TRUE(Added(root_before, Entries(root)).empty());
    const auto temp_while_open = Entries(temp);
    ks_vmdestroy(vmem);

    const auto temp_after = Entries(temp);
    for (const std::string& name : temp_while_open) {
        EXPECT_EQ(temp_after.count(name), 0u) << name << " outlived its store";
    }
}

}  // namespace
