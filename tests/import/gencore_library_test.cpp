// gencore32 as built exports every name of its list, and nothing of the
// foundation, the client layer or the repository store's inside.
#include <gtest/gtest.h>

#include "lib/base/dynlib.h"
#include "tests/support/exported_names.h"

namespace {

TEST(GeneratorLibrary, ExportsEveryNameOfItsList) {
    // Kept loaded for the process, as its foundation's heaps require.
    static auto* library = new ks::os::DynamicLibrary;
    if (!library->loaded()) {
        library->Load(KS_GENCORE_LIBRARY);
    }
    ASSERT_TRUE(library->loaded()) << library->error();
    EXPECT_EQ(ks::test::ExpectEveryListedName(*library, KS_GENCORE_EXPORTS), 14);
    EXPECT_EQ(library->Symbol("DBCGetMsgCodeS"), nullptr);
    EXPECT_EQ(library->Symbol("DBSConnectS"), nullptr);
    EXPECT_EQ(library->Symbol("TLMDBConnect"), nullptr);
}

}  // namespace
