#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include "lib/base/process.h"

namespace {

TEST(ProcessPosix, IdIsGetpid) {
    EXPECT_EQ(ks::os::ProcessId(), static_cast<uint32_t>(getpid()));
}

TEST(ProcessPosix, ProgramFileNameIsAbsolute) {
    EXPECT_EQ(ks::os::ProgramFileName().front(), '/');
}

TEST(ProcessPosix, ModuleOfALibraryFunctionIsThatLibrary) {
    double (*cosine)(double) = std::cos;
    std::string module = ks::os::ModuleFileName(reinterpret_cast<const void*>(cosine));
    EXPECT_EQ(ks::os::FileTitle(module).rfind("libm", 0), 0u) << module;
}

}  // namespace
