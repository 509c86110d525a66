// A built library checked against its exports list: every plain name of
// the list is exported, and on Windows each decorated alias stands for the
// same entry.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "lib/base/platform/process/dynlib.h"

namespace ks::test {

// The host path of a list of the source tree, as the program sees it.
inline std::string SourceTreePath(std::string path) {
#ifdef _WIN32
    if (path[0] == '/') {
        path = "Z:" + path;  // Wine's drive of the host's root
    }
#endif
    return path;
}

// Expects every name of the list at `list_path` in `library`; the number
// of names the list holds.
inline int ExpectEveryListedName(ks::os::DynamicLibrary& library, const std::string& list_path) {
    std::ifstream list(SourceTreePath(list_path));
    EXPECT_TRUE(list) << list_path;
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
    return names;
}

}  // namespace ks::test
