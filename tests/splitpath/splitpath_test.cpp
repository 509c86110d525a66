// Splitting server-qualified paths into server name and path on the server.
#include "lib/dbc/strings/splitpath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Runs DBCSplitPathS over a table of paths and compares the server name and the remaining path it
// writes. The output buffers are filled with X beforehand, so the checks also show how far the
// function writes. A second test leaves out one output at a time and then the path itself.
struct SplitCase {
    std::string path;
    DBCLEN length;
    DBCLEN file_max;
    DBCLEN server_max;
    std::string file;
    std::string server;
};

TEST(SplitPath, ServerNameAndPathOnTheServer) {
    // A server name needs two leading separators of either kind followed by something; two alone
    // stay in the path. The capacities include the terminator, so 5 leaves LONG of LONGSERVER.
    // Length 7 of //SRV/abc sees only //SRV/a and gives "a".
    const SplitCase cases[] = {
        {"\\\\SRV\\data\\f.dat", DBC_NTS, 64, 64, "data\\f.dat", "SRV"},
        {"//SRV/x", DBC_NTS, 64, 64, "x", "SRV"},
        {"/\\SRV/dir\\f", DBC_NTS, 64, 64, "dir\\f", "SRV"},
        {"\\/SRV\\x", DBC_NTS, 64, 64, "x", "SRV"},
        {"\\\\SRV", DBC_NTS, 64, 64, "", "SRV"},
        {"\\\\SRV\\", DBC_NTS, 64, 64, "", "SRV"},
        {"//SRV/x   ", DBC_NTS, 64, 64, "x", "SRV"},
        {"\\\\\\x", DBC_NTS, 64, 64, "x", ""},
        {"C:\\data\\f.dat", DBC_NTS, 64, 64, "C:\\data\\f.dat", ""},
        {"relative/dir/f", DBC_NTS, 64, 64, "relative/dir/f", ""},
        {"/abs/f", DBC_NTS, 64, 64, "/abs/f", ""},
        {"\\\\", DBC_NTS, 64, 64, "\\\\", ""},
        {"", DBC_NTS, 64, 64, "", ""},
        {"   ", DBC_NTS, 64, 64, "", ""},
        // Only the given characters count.
        {"//SRV/abc", 7, 64, 64, "a", "SRV"},
        {"//SRV/abc", 5, 64, 64, "", "SRV"},
        // Both outputs are cut to their capacity.
        {"\\\\LONGSERVER\\f", DBC_NTS, 64, 5, "f", "LONG"},
        {"\\\\SRV\\abcdef", DBC_NTS, 4, 64, "abc", "SRV"},
        {"C:\\data", DBC_NTS, 1, 64, "", ""},
        {"\\\\SRV\\f", DBC_NTS, 64, 1, "f", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " / " + std::to_string(c.length));
        // With 80 characters and capacities of at most 64, some X always remain behind the limit
        // to reveal an overrun.
        std::string file(80, 'X'), server(80, 'X');
        DBCSplitPathS(c.path.c_str(), c.length, file.data(), c.file_max, server.data(),
                      c.server_max);
        EXPECT_EQ(std::string(file.c_str()), c.file);
        EXPECT_EQ(std::string(server.c_str()), c.server);
        // Each output is cleared over its whole capacity and not beyond.
        EXPECT_TRUE(std::all_of(file.begin() + c.file.size(), file.begin() + c.file_max,
                                [](char ch) { return ch == '\0'; }));
        EXPECT_TRUE(std::all_of(server.begin() + c.server_max, server.end(),
                                [](char ch) { return ch == 'X'; }));
        EXPECT_TRUE(
            std::all_of(file.begin() + c.file_max, file.end(), [](char ch) { return ch == 'X'; }));
    }
}

TEST(SplitPath, EitherOutputMayBeLeftOut) {
    char server[16] = "XXXXXXXXXXXXXXX";
    // The capacity of 64 is passed along with the null pointer, so the pointer alone must decide
    // that nothing is written.
    DBCSplitPathS("\\\\SRV\\f", DBC_NTS, nullptr, 64, server, sizeof server);
    EXPECT_STREQ(server, "SRV");
    char file[16] = "XXXXXXXXXXXXXXX";
    DBCSplitPathS("\\\\SRV\\f", DBC_NTS, file, sizeof file, nullptr, 64);
    EXPECT_STREQ(file, "f");
    // Both buffers still hold results of the calls above, so a null path must clear them actively.
    DBCSplitPathS(nullptr, DBC_NTS, file, sizeof file, server, sizeof server);
    EXPECT_STREQ(file, "");
    EXPECT_STREQ(server, "");
}

}  // namespace
