// The engine shell on a catalog whose directory lies on a data-source server
// (the test file server, "SRV"): the server names the files of the catalog
// and of the tables CREATE TABLE makes, and the rows come back in a second
// run on the same catalog.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_server_setup.h"
#include "tools/sqlshell/shellmain.h"

namespace ks::sqlshell {
namespace {

using ::testing::HasSubstr;

struct ServerShellRun {
    int code;
    std::string out;
};

ServerShellRun ShellOn(const std::string& type, bool create, const std::string& input) {
    std::vector<std::string> args = {"--dir", "//SRV/cat", "--type", type};
    if (create) {
        args.push_back("--create");
    }
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int code = ShellMain(args, in, out, err);
    return {code, out.str() + err.str()};
}

bool Holds(const std::filesystem::path& directory, const std::string& name) {
    std::error_code error;
    return std::filesystem::exists(directory / name, error);
}

TEST(ServerCatalog, TablesOnAServersDirectoryLiveInFilesTheServerNamed) {
    for (const char* type : {"isam", "mf"}) {
        SCOPED_TRACE(type);
        ks::test::FileServerSetup setup;
        const std::filesystem::path directory = setup.root() / "cat";
        std::filesystem::create_directories(directory);
        ServerShellRun run = ShellOn(type, true,
                                     "CREATE TABLE ORDER_LINES (ID INTEGER NOT NULL, "
                                     "NAME CHAR(8), PRIMARY KEY (ID));\n"
                                     "INSERT INTO ORDER_LINES (ID, NAME) VALUES (1, 'one');\n"
                                     "INSERT INTO ORDER_LINES (ID, NAME) VALUES (2, 'two');\n");
        EXPECT_EQ(run.code, 0) << run.out;
        run = ShellOn(type, false, "SELECT ID, NAME FROM ORDER_LINES ORDER BY ID;\n");
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_THAT(run.out, HasSubstr("1 | one\n2 | two\n(2 rows)")) << run.out;
        if (std::string(type) == "isam") {
            // D-ISAM files lie in the server's directory as ".dat" and ".idx".
            EXPECT_TRUE(Holds(directory, "t8_order-lines.dat"));
            EXPECT_TRUE(Holds(directory, "t8_systables.dat"));
            EXPECT_FALSE(Holds(directory, "ORDER_LINES.dat"));
            EXPECT_FALSE(Holds(directory, "SYSTABLE.dat.dat"));
        }
    }
}

// A table the server refuses to name fails its CREATE TABLE with the
// server's message, and leaves no table behind.
TEST(ServerCatalog, ACreateTableTheServerRefusesFailsWithItsMessage) {
    ks::test::FileServerSetup setup;
    std::filesystem::create_directories(setup.root() / "cat");
    ServerShellRun run =
        ShellOn("isam", true, "CREATE TABLE \"BAD*\" (ID INTEGER NOT NULL, PRIMARY KEY (ID));\n");
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_THAT(run.out, HasSubstr("HY000 Invalid table name BAD*")) << run.out;
    run = ShellOn("isam", false, "SELECT ID FROM \"BAD*\";\n");
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_THAT(run.out, HasSubstr("Table not found")) << run.out;
}

}  // namespace
}  // namespace ks::sqlshell
