// The dynamic symbol table of the built shared object holds exactly the
// entries (nm -D lists it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/filehandler/exports.h"

namespace ks::test {

const std::vector<std::string>& SqlrecioExports() {
    // The list is in byte order, where the underscore follows the capital letters. The test sorts
    // what it reads and compares the two lists directly, so a new entry must go in its sorted
    // place.
    static const std::vector<std::string> names = {
        "FHCloseFileS",   "FHCreateFileS", "FHFreeEnvS", "FHGetEnvS",   "FHOpenFileS",
        "FHReadS",        "KSTLMMFISDBO",  "LibMain",    "SQLRECIO",    "SQLRECIO32",
        "SQLRECIO32EXIT", "_KSTLMMFISDBO", "_SQLRECIO",  "_SQLRECIO32", "_SQLRECIO32EXIT"};
    return names;
}

}  // namespace ks::test

namespace {

TEST(SqlrecioExports, DynamicSymbolTableListsExactlyTheEntries) {
    std::string command = "nm -D --defined-only '" + ks::test::SqlrecioPath() + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        // Cuts the line end that fgets keeps, or it would become part of the name.
        text.erase(text.find_last_not_of("\r\n") + 1);
        size_t space = text.find_last_of(' ');
        char kind = space >= 1 ? text[space - 1] : '?';
        // A line of nm reads address, kind, name. The letter before the last blank is the kind,
        // and T marks a global function in the text section; symbols of other kinds are passed
        // over.
        if (kind == 'T') {
            names.push_back(text.substr(space + 1));
        }
    }
    // A non-zero result means that nm is missing or failed, which must not pass for a short list
    // of symbols.
    ASSERT_EQ(pclose(pipe), 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, ks::test::SqlrecioExports());
}

}  // namespace
