// On Windows the program is a window program and holds its resources.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(Program, RunsInTheWindowsSubsystem) {
    const auto* image = reinterpret_cast<const unsigned char*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

TEST(Program, HoldsItsCompiledResources) {
    char text[64] = "";
    EXPECT_GT(LoadStringA(GetModuleHandleA(nullptr), 1, text, sizeof text), 0);
    EXPECT_STREQ(text, "Compiled into the program");
}

}  // namespace
