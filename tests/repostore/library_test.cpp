// The library as built exports every name of its exports list: the plain
// names, and on Windows the decorated ones as well.
#include <gtest/gtest.h>

#include "lib/base/platform/process/dynlib.h"
#include "tests/support/exported_names.h"

namespace {

// Kept loaded for the process, as its foundation's heaps require.
ks::os::DynamicLibrary& Library() {
    static auto* library = new ks::os::DynamicLibrary;
    if (!library->loaded()) {
        library->Load(KS_REPOSTORE_LIBRARY);
    }
    return *library;
}

TEST(RepositoryLibrary, ExportsEveryNameOfItsList) {
    ks::os::DynamicLibrary& library = Library();
    ASSERT_TRUE(library.loaded()) << library.error();
    const int names = ks::test::ExpectEveryListedName(library, KS_REPOSTORE_EXPORTS);
    EXPECT_EQ(names, 102);
    // Nothing of the foundation or the client layer leaks out.
    EXPECT_EQ(library.Symbol("DBCGetMsgCodeS"), nullptr);
    EXPECT_EQ(library.Symbol("DBSConnectS"), nullptr);
}

}  // namespace
