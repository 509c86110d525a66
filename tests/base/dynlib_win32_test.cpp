/*
 * Runs the loader against system libraries that Windows provides, covering symbol lookup, error
 * texts, moving and redirection by environment variable. Unlike the POSIX side, a default file
 * name is the logical name unchanged.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "lib/base/platform/process/dynlib.h"
#include "lib/base/platform/process/environment.h"

namespace {

using ks::os::DynamicLibrary;

TEST(DynamicLibraryWin32, LoadsARealLibraryAndCallsIntoIt) {
    DynamicLibrary library;
    ASSERT_TRUE(library.Load("kernel32.dll")) << library.error();
    // The pointer type must carry WINAPI, since in 32-bit programs a wrong calling convention
    // corrupts the stack.
    auto process_id = library.FindFunction<DWORD(WINAPI*)()>("GetCurrentProcessId");
    ASSERT_NE(process_id, nullptr) << library.error();
    // The directly linked function serves as the reference for the one found by name.
    EXPECT_EQ(process_id(), GetCurrentProcessId());

    EXPECT_EQ(library.Symbol("kestrum_no_such_symbol"), nullptr);
    EXPECT_NE(library.error().find("kestrum_no_such_symbol"), std::string::npos);
    EXPECT_NE(library.error().find("kernel32.dll"), std::string::npos) << library.error();

    DynamicLibrary moved(std::move(library));
    EXPECT_FALSE(library.loaded());
    EXPECT_NE(moved.Symbol("GetTickCount"), nullptr) << moved.error();
}

TEST(DynamicLibraryWin32, LogicalNameLoadsTheFileItsVariableNames) {
    // The logical name differs from the real file, so the load depends on this variable being
    // followed.
    ks::os::ScopedEnv sockets(ks::os::LibraryVariable("WSOCK32N.DLL"), "ws2_32.dll");
    DynamicLibrary library;
    ASSERT_TRUE(library.Load(ks::os::LibraryFileName("WSOCK32N.DLL"))) << library.error();
    EXPECT_NE(library.Symbol("WSAStartup"), nullptr);
}

TEST(DynamicLibraryWin32, DefaultFileNameIsTheNameAsGiven) {
    for (const char* name : {"WRAP32.DLL", "VCIS1X32.DLL", "mfbridge32", "C:\\isam\\VCISX32.DLL"}) {
        EXPECT_EQ(ks::os::DefaultLibraryFileName(name), name);
    }
}

}  // namespace
