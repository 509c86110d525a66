/*
 * Checks the process id and the names of program and modules against what the POSIX system itself
 * reports.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

#include "lib/base/platform/process/process.h"

namespace {

TEST(ProcessPosix, IdIsGetpid) {
    EXPECT_EQ(ks::os::ProcessId(), static_cast<uint32_t>(getpid()));
}

TEST(ProcessPosix, ForkedChildHasItsOwnId) {
    const uint32_t parent = ks::os::ProcessId();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // An id remembered from before the fork would still be the parent's here.
        const uint32_t id = ks::os::ProcessId();
        // The exit code carries the result to the parent, and _exit ends the child without running
        // the exit handlers it inherited.
        _exit(id == static_cast<uint32_t>(getpid()) && id != parent ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ks::os::ProcessId(), parent);
}

TEST(ProcessPosix, ProgramFileNameIsAbsolute) {
    EXPECT_EQ(ks::os::ProgramFileName().front(), '/');
}

TEST(ProcessPosix, ModuleOfALibraryFunctionIsThatLibrary) {
    // The typed pointer picks the double overload of std::cos.
    double (*cosine)(double) = std::cos;
    std::string module = ks::os::ModuleFileName(reinterpret_cast<const void*>(cosine));
    EXPECT_EQ(ks::os::FileTitle(module).rfind("libm", 0), 0u) << module;
}

}  // namespace
