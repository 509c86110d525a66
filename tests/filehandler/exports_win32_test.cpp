// The Windows names of the entries: plain and with a leading underscore for
// the C entries, decorated only for the environment functions.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/filehandler/exports.h"

namespace ks::test {

const std::vector<std::string>& SqlrecioExports() {
    // The number after @ is the size of the arguments in bytes, as 32-bit stdcall decorates names:
    // @8 is two arguments of four bytes, @0 none. A changed parameter list therefore changes the
    // exported name.
    static const std::vector<std::string> names = {
        "KSTLMMFISDBO",    "LibMain",          "SQLRECIO",      "SQLRECIO32",    "SQLRECIO32EXIT",
        "_FHCloseFileS@8", "_FHCreateFileS@8", "_FHFreeEnvS@0", "_FHGetEnvS@16", "_FHOpenFileS@20",
        "_FHReadS@20",     "_KSTLMMFISDBO",    "_SQLRECIO",     "_SQLRECIO32",   "_SQLRECIO32EXIT"};
    return names;
}

}  // namespace ks::test

namespace {

TEST(SqlrecioExports, AliasesDecorationsAndStringTable) {
    HMODULE library = LoadLibraryA(ks::test::SqlrecioPath().c_str());
    ASSERT_NE(library, nullptr);
    // Equal addresses show that the underscore name is an alias of the plain one and not a second
    // function.
    for (const char* name : {"SQLRECIO32", "SQLRECIO32EXIT", "KSTLMMFISDBO"}) {
        std::string underscore = std::string("_") + name;
        EXPECT_EQ(GetProcAddress(library, name), GetProcAddress(library, underscore.c_str()))
            << name;
    }
    char caption[100] = {};
    // LoadString returns 0 when the library's string table has no such number.
    EXPECT_GT(LoadStringA(library, 2002, caption, sizeof caption), 0);
    EXPECT_STREQ(caption, "KESTRUM Tallowmere - Error");
    // The environment functions exist only under their decorated names, so the plain ones must not
    // resolve.
    EXPECT_EQ(GetProcAddress(library, "FHGetEnvS"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "FHFreeEnvS"), nullptr);
    FreeLibrary(library);
}

}  // namespace
