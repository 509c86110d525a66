// gencore32 as built exports every name of its list, and nothing of the
// foundation, the client layer or the repository store's inside; its entry
// keeps its own module, whose strings the connection page shows.
#include <gtest/gtest.h>

#include <string>

#include "generator/library/tlmgen.h"
#include "lib/base/platform/process/dynlib.h"
#include "tests/support/exported_names.h"

namespace {

ks::os::DynamicLibrary& Library() {
    // Kept loaded for the process, as its foundation's heaps require.
    static auto* library = new ks::os::DynamicLibrary;
    if (!library->loaded()) {
        library->Load(KS_GENCORE_LIBRARY);
    }
    return *library;
}

TEST(GeneratorLibrary, ExportsEveryNameOfItsList) {
    ks::os::DynamicLibrary& library = Library();
    ASSERT_TRUE(library.loaded()) << library.error();
    EXPECT_EQ(ks::test::ExpectEveryListedName(library, KS_GENCORE_EXPORTS), 17);
    EXPECT_EQ(library.Symbol("DBCGetMsgCodeS"), nullptr);
    EXPECT_EQ(library.Symbol("DBSConnectS"), nullptr);
    EXPECT_EQ(library.Symbol("TLMDBConnect"), nullptr);
}

TEST(GeneratorLibrary, TheConnectionPageOfTheLibraryAsLoaded) {
    ks::os::DynamicLibrary& library = Library();
    ASSERT_TRUE(library.loaded()) << library.error();
    auto get_instance = library.FindFunction<decltype(&TLMGENGetInstance)>("TLMGENGetInstance");
    auto connect = library.FindFunction<decltype(&TLMGENConnect)>("TLMGENConnect");
    auto page = library.FindFunction<decltype(&TLMGENConnectDialogProc)>("TLMGENConnectDialogProc");
    auto lib_main = library.FindFunction<decltype(&LibMain)>("LibMain");
    ASSERT_NE(get_instance, nullptr);
    ASSERT_NE(connect, nullptr);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(lib_main, nullptr);
#ifdef _WIN32
    // The loader's notice went through LibMain: the instance is the DLL's.
    HMODULE module = GetModuleHandleA(KS_GENCORE_LIBRARY);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(get_instance(), module);
    const std::pair<UINT, std::string> texts[] = {
        {1038, "Index Files"}, {1039, "ODBC Database"}, {1041, "Directory"}, {1042, "Connect String"}};
    for (const auto& [id, text] : texts) {
        char loaded[128] = {};
        LoadStringA(module, id, loaded, sizeof loaded);
        EXPECT_EQ(std::string(loaded), text) << id;
    }
#else
    // No loader calls LibMain here: it sets the instance when called, and
    // always answers 1; a page without windows gives nothing.
    int marker = 0;
    EXPECT_EQ(lib_main(&marker, 0, nullptr), 1);
    EXPECT_EQ(get_instance(), nullptr);
    EXPECT_EQ(lib_main(&marker, 1, nullptr), 1);
    EXPECT_EQ(get_instance(), &marker);
    EXPECT_EQ(lib_main(nullptr, 1, nullptr), 1);
    EXPECT_EQ(page(nullptr, 0x0110, 0, 0), 0);
    EXPECT_EQ(connect(nullptr), nullptr);
#endif
}

}  // namespace
