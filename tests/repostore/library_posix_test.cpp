// The library as built exports every name of its exports list.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(RepositoryLibrary, ExportsEveryNameOfItsList) {
    void* library = dlopen(KS_REPOSTORE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    std::ifstream list(KS_REPOSTORE_EXPORTS);
    ASSERT_TRUE(list) << KS_REPOSTORE_EXPORTS;
    int names = 0;
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        std::string name;
        if (!(fields >> name) || name[0] == '#') {
            continue;
        }
        ++names;
        EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    }
    EXPECT_GE(names, 19);
    // Nothing of the foundation leaks out.
    EXPECT_EQ(dlsym(library, "DBCGetMsgCodeS"), nullptr);
    EXPECT_EQ(dlsym(library, "DBSConnectS"), nullptr);
}

}  // namespace
