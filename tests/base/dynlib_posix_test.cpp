/*
 * Tries the library loader against the system's maths library, from a logical name through the
 * file name to a callable function. An environment variable can redirect the logical name;
 * otherwise a default file name is built from it. Symbols can also be looked up in the running
 * process without loading anything.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/base/platform/process/dynlib.h"
#include "lib/base/platform/process/environment.h"

namespace {

using ks::os::DynamicLibrary;

TEST(DynamicLibraryPosix, LoadsARealLibraryAndCallsIntoIt) {
    DynamicLibrary library;
    ASSERT_TRUE(library.Load("libm.so.6")) << library.error();
    EXPECT_TRUE(library.loaded());
    auto cosine = library.FindFunction<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr) << library.error();
    // The cosine of zero is exactly 1, so no tolerance is needed.
    EXPECT_EQ(cosine(0.0), 1.0);

    EXPECT_EQ(library.Symbol("kestrum_no_such_symbol"), nullptr);
    EXPECT_NE(library.error().find("kestrum_no_such_symbol"), std::string::npos);
    EXPECT_NE(library.error().find("libm.so.6"), std::string::npos) << library.error();

    // The move hands the library over: the source no longer counts as loaded, while the target
    // still resolves symbols.
    DynamicLibrary moved(std::move(library));
    EXPECT_FALSE(library.loaded());
    EXPECT_NE(moved.Symbol("sin"), nullptr) << moved.error();
    moved.Unload();
    EXPECT_FALSE(moved.loaded());
}

TEST(DynamicLibraryPosix, LogicalNameLoadsTheFileItsVariableNames) {
    // The variable is set only while this object lives, so it must exist before the file name is
    // asked for.
    ks::os::ScopedEnv maths(ks::os::LibraryVariable("MATHS32.DLL"), "libm.so.6");
    DynamicLibrary library;
    ASSERT_TRUE(library.Load(ks::os::LibraryFileName("MATHS32.DLL"))) << library.error();
    EXPECT_NE(library.Symbol("floor"), nullptr);
}

TEST(DynamicLibraryPosix, DefaultFileNamesFollowTheSharedObjectConvention) {
    struct Case {
        const char* logical;
        const char* file;
    };
    // A bare name loses ".DLL", becomes lower case and is wrapped as "lib" and ".so". Names with a
    // path or already in shared object form stay as they are.
    std::vector<Case> cases = {
        {"WRAP32.DLL", "libwrap32.so"},
        {"VCIS1X32.DLL", "libvcis1x32.so"},
        {"VCISX32.DLL", "libvcisx32.so"},
        {"mfbridge32", "libmfbridge32.so"},
        {"/opt/isam/WRAP32.DLL", "/opt/isam/WRAP32.DLL"},
        {"libdisam.so", "libdisam.so"},
        {"libdisam.so.7", "libdisam.so.7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ks::os::DefaultLibraryFileName(c.logical), c.file) << c.logical;
    }
}

}  // namespace

TEST(DynamicLibraryPosix, ProcessSymbolsComeFromTheLoadedLibraries) {
    EXPECT_EQ(ks::os::ProcessSymbol("qsort"), reinterpret_cast<void*>(&std::qsort));
    EXPECT_EQ(ks::os::ProcessSymbol("KsNoSuchSymbolAnywhere"), nullptr);
}
