/*
 * Checks the process id, the program's name and module lookup against Win32.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>

#include "lib/base/platform/process/process.h"

namespace {

TEST(ProcessWin32, IdIsGetCurrentProcessId) {
    EXPECT_EQ(ks::os::ProcessId(), GetCurrentProcessId());
}

TEST(ProcessWin32, ProgramFileNameIsAbsolute) {
    std::string program = ks::os::ProgramFileName();
    // Stops a short name here, since substr throws when it starts past the end.
    ASSERT_GE(program.size(), 3u);
    EXPECT_EQ(program.substr(1, 2), ":\\") << program;
}

TEST(ProcessWin32, ModuleOfAnAddressInADllIsThatDll) {
    // A module handle is the address the DLL is loaded at.
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    std::string title = ks::os::FileTitle(ks::os::ModuleFileName(kernel));
    // Folds the case so that the system's spelling of the name does not matter; unsigned char
    // keeps the argument in the range tolower accepts.
    std::transform(title.begin(), title.end(), title.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(title, "kernel32");
}

}  // namespace
