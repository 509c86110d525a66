/*
 * Checks how a path is cut down to its title, and how the running program and the module holding
 * an address are named. The program's title is compared with "test_base", so renaming the test
 * program means changing that test.
 */
#include "lib/base/platform/process/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

using ks::os::FileTitle;
using ks::os::ModuleFileName;
using ks::os::ProgramFileName;

// Either slash ends the directory part, and only the last dot of the file name starts an
// extension, unless it is the first character.
TEST(FileTitle, DropsDirectoryAndExtension) {
    struct Case {
        const char* path;
        const char* title;
    };
    std::vector<Case> cases = {
        {"C:\\Program Files\\Office\\WINWORD.EXE", "WINWORD"},
        {"/usr/bin/winword.exe", "winword"},
        {"C:/mixed\\dirs/prog.exe", "prog"},
        {"plain", "plain"},
        {"archive.tar.gz", "archive.tar"},
        {"dir.d/file", "file"},
        {".hidden", ".hidden"},
        {"dir/", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileTitle(c.path), c.title) << c.path;
    }
}

TEST(Process, ProgramFileNameIsThisTestProgram) {
    std::string program = ProgramFileName();
    EXPECT_EQ(FileTitle(program), "test_base") << program;
    EXPECT_TRUE(std::filesystem::is_regular_file(program)) << program;
}

int FunctionInThisProgram() {
    return 1;
}

TEST(Process, ModuleOfAnAddressInTheProgramIsTheProgram) {
    EXPECT_EQ(ModuleFileName(reinterpret_cast<const void*>(&FunctionInThisProgram)),
              ProgramFileName());
    // Static, so that it lies in the program's image and not on the stack.
    static const int kData = 7;
    EXPECT_EQ(ModuleFileName(&kData), ProgramFileName());
}

TEST(Process, AddressOutsideEveryModuleHasNoModule) {
    EXPECT_EQ(ModuleFileName(nullptr), "");
    auto heap = std::make_unique<char[]>(1 << 20);
    // An address in the middle of a heap block belongs to no loaded file.
    EXPECT_EQ(ModuleFileName(heap.get() + (1 << 19)), "");
}

}  // namespace
