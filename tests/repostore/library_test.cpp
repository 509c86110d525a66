// The library as built exports every name of its exports list: the plain
// names, and on Windows the decorated ones as well.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "lib/base/dynlib.h"

namespace {

// Kept loaded for the process, as its foundation's heaps require.
ks::os::DynamicLibrary& Library() {
    static auto* library = new ks::os::DynamicLibrary;
    if (!library->loaded()) {
        library->Load(KS_REPOSTORE_LIBRARY);
    }
    return *library;
}

std::string ListPath() {
    std::string path = KS_REPOSTORE_EXPORTS;
#ifdef _WIN32
    if (path[0] == '/') {
        path = "Z:" + path;  // Wine's drive of the host's root
    }
#endif
    return path;
}

TEST(RepositoryLibrary, ExportsEveryNameOfItsList) {
    ks::os::DynamicLibrary& library = Library();
    ASSERT_TRUE(library.loaded()) << library.error();
    std::ifstream list(ListPath());
    ASSERT_TRUE(list) << ListPath();
    int names = 0;
    for (std::string line; std::getline(list, line);) {
        std::istringstream fields(line);
        std::string name;
        std::string forms;
        std::string bytes;
        if (!(fields >> name) || name[0] == '#') {
            continue;
        }
        fields >> forms >> bytes;
        ++names;
        EXPECT_NE(library.Symbol(name.c_str()), nullptr) << name;
#ifdef _WIN32
        if (forms.find("decorated") != std::string::npos) {
            const std::string decorated = "_" + name + "@" + bytes;
            EXPECT_EQ(library.Symbol(decorated.c_str()), library.Symbol(name.c_str())) << decorated;
        }
#endif
    }
    EXPECT_EQ(names, 102);
    // Nothing of the foundation or the client layer leaks out.
    EXPECT_EQ(library.Symbol("DBCGetMsgCodeS"), nullptr);
    EXPECT_EQ(library.Symbol("DBSConnectS"), nullptr);
}

}  // namespace
