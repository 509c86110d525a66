// Windows entries are exported under their plain and their decorated names.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(SharedObjectExports, DecoratedAliasNamesTheSameEntry) {
    HMODULE probe = LoadLibraryA(KS_PROBE_FILE_NAME);
    ASSERT_NE(probe, nullptr);
    FARPROC plain = GetProcAddress(probe, "Probe_probe_isamdrv32");
    FARPROC decorated = GetProcAddress(probe, "_Probe_probe_isamdrv32@16");
    EXPECT_NE(plain, nullptr);
    EXPECT_EQ(plain, decorated);
    FreeLibrary(probe);
}

}  // namespace
