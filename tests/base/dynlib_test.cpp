/*
 * Checks how a logical library name becomes a file name: the name yields an environment variable,
 * whose value wins if it is not empty, and otherwise the platform's default applies. Expectations
 * use the default function itself rather than fixed file names, so they do not depend on the
 * platform. A failed load must leave an error text that names what was asked for.
 */
#include "lib/base/platform/process/dynlib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"

namespace {

using ks::os::DefaultLibraryFileName;
using ks::os::DynamicLibrary;
using ks::os::LibraryFileName;
using ks::os::LibraryVariable;
using ks::os::ScopedEnv;

TEST(LibraryNames, VariableIsNamedAfterTheUpperCaseTitle) {
    struct Case {
        const char* logical;
        const char* variable;
    };
    // Directory and last extension are dropped, the rest is put in upper case, and "-" and "."
    // become "_": "my-isam.v2.dll" ends in MY_ISAM_V2.
    std::vector<Case> cases = {
        {"WRAP32.DLL", "KESTRUM_LIBRARY_WRAP32"},
        {"wrap32.dll", "KESTRUM_LIBRARY_WRAP32"},
        {"VCIS1X32.DLL", "KESTRUM_LIBRARY_VCIS1X32"},
        {"VCISX32.DLL", "KESTRUM_LIBRARY_VCISX32"},
        {"mfbridge32", "KESTRUM_LIBRARY_MFBRIDGE32"},
        {"C:\\Program Files\\KS\\WS2_32.DLL", "KESTRUM_LIBRARY_WS2_32"},
        {"my-isam.v2.dll", "KESTRUM_LIBRARY_MY_ISAM_V2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LibraryVariable(c.logical), c.variable) << c.logical;
    }
}

TEST(LibraryNames, OverrideVariableDecidesWhenSetAndNotEmpty) {
    const std::string kOverride = "/opt/isam/lib/libdisam.so.7";
    for (const char* logical : {"WRAP32.DLL", "wrap32.dll", "mfbridge32"}) {
        SCOPED_TRACE(logical);
        std::string variable = LibraryVariable(logical);
        {
            // The inner block ends the override before the next case sets the same variable.
            ScopedEnv set(variable, kOverride);
            EXPECT_EQ(LibraryFileName(logical), kOverride);
        }
        {
            ScopedEnv empty(variable, "");
            EXPECT_EQ(LibraryFileName(logical), DefaultLibraryFileName(logical));
        }
        ScopedEnv unset(variable, std::nullopt);
        EXPECT_EQ(LibraryFileName(logical), DefaultLibraryFileName(logical));
    }
}

TEST(LibraryNames, OverrideOfOneLibraryLeavesTheOthers) {
    ScopedEnv wrap(LibraryVariable("WRAP32.DLL"), "/opt/elsewhere/libwrap.so");
    // Cleared explicitly, so a value from the surrounding environment cannot decide the result.
    ScopedEnv vcisx(LibraryVariable("VCISX32.DLL"), std::nullopt);
    EXPECT_EQ(LibraryFileName("VCISX32.DLL"), DefaultLibraryFileName("VCISX32.DLL"));
}

TEST(DynamicLibrary, MissingLibraryIsReportedWithItsName) {
    DynamicLibrary library;
    EXPECT_FALSE(library.Load("kestrum-no-such-library-4711"));
    EXPECT_FALSE(library.loaded());
    EXPECT_NE(library.error().find("kestrum-no-such-library-4711"), std::string::npos)
        << library.error();
    // A lookup without a loaded library fails too, and its error names the symbol.
    EXPECT_EQ(library.Symbol("anything"), nullptr);
    EXPECT_NE(library.error().find("anything"), std::string::npos) << library.error();
}

}  // namespace
