// Two processes running the engine shell change the same rows of a D-ISAM
// (and GnuCOBOL) table at once: every change each one reports is kept,
// because the read before each rewrite or delete holds the record's lock
// until it is done, and a row the other is changing is waited for, never
// reported absent.
// POSIX only for now: under Wine the two child shells report no changes at
// all, which says more about starting them there than about the locks.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lib/base/platform/process/childprocess.h"
#include "lib/base/platform/files/tempfile.h"
#include "tests/datasrc/table_files.h"
#include "tests/support/scratch_files.h"
#include "tools/sqlshell/shellmain.h"

namespace ks::test {
namespace {

const ::testing::Environment* const kWriterLibraries =
    ::testing::AddGlobalTestEnvironment(new DataSourceLibraries);

constexpr int kChanges = 150;

// The engine shell in this process on the catalog (tables of `type`); its
// output.
std::string ShellHere(const std::string& dir, const std::string& input,
                      const std::vector<std::string>& more = {}, const std::string& type = "isam") {
    std::vector<std::string> args = {"--dir", dir, "--type", type, "--catalog-type", "isam"};
    args.insert(args.end(), more.begin(), more.end());
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(sqlshell::ShellMain(args, in, out, err), 0) << out.str() << err.str();
    return out.str();
}

// Runs `script` in two engine shell processes at once; their outputs.
std::vector<std::string> RunTwice(const std::string& dir, const std::string& script_file,
                                  const std::string& type = "isam") {
    std::vector<std::unique_ptr<os::ChildProcess>> children;
    for (int i = 0; i < 2; ++i) {
        auto child = std::make_unique<os::ChildProcess>();
        int error = 0;
        const std::string command = "\"" + BesideProgram(KS_SQLSHELL_FILE) + "\" --dir \"" + dir +
                                    "\" --type " + type + " --catalog-type isam \"" + script_file +
                                    "\"";
        EXPECT_TRUE(child->Start(command, error)) << error;
        children.push_back(std::move(child));
    }
    std::vector<std::string> outputs;
    for (auto& child : children) {
        std::string output;
        char buffer[4096];
        int error = 0;
        for (std::ptrdiff_t got; (got = child->Read(buffer, sizeof buffer, error)) > 0;) {
            output.append(buffer, static_cast<std::size_t>(got));
        }
        child->Terminate(60'000);
        outputs.push_back(output);
    }
    return outputs;
}

// How often `line` stands alone as a line of `text`.
int Lines(const std::string& text, const std::string& line) {
    int count = 0;
    std::istringstream in(text);
    for (std::string each; std::getline(in, each);) {
        count += each == line ? 1 : 0;
    }
    return count;
}

TEST(TwoWriters, EveryIncrementOfTwoProcessesOnOneRowIsKept) {
    os::ScopedTempDirectory dir("writers");
    ShellHere(dir.path(),
              "CREATE TABLE C (ID INTEGER, AMT INTEGER, PRIMARY KEY (ID));"
              "INSERT INTO C VALUES (1, 0); INSERT INTO C VALUES (2, 0);",
              {"--create"});
    std::string script;
    for (int i = 0; i < kChanges; ++i) {
        script += "UPDATE C SET AMT = AMT + 1 WHERE ID = 1;\nUPDATE C SET AMT = AMT + 1;\n";
    }
    const std::string file = dir.File("increments.sql");
    ASSERT_TRUE(WriteFileBytes(file, script));
    for (const std::string& output : RunTwice(dir.path(), file)) {
        EXPECT_EQ(Lines(output, "1 row"), kChanges) << output;
        EXPECT_EQ(Lines(output, "2 rows"), kChanges) << output;
    }
    EXPECT_EQ(ShellHere(dir.path(), "SELECT ID, AMT FROM C ORDER BY ID"),
              "1 | " + std::to_string(4 * kChanges) + "\n2 | " + std::to_string(2 * kChanges) +
                  "\n(2 rows)\n");
}

// Both add to one row of a table of many again and again, in rounds: each
// UPDATE finds its row ("1 row", never "0 rows" while the other process
// changes it), and the row ends with every increment reported.
class TwoUpdaters : public ::testing::TestWithParam<const char*> {};

TEST_P(TwoUpdaters, AnUpdateWaitsForTheRowTheOtherChangesAndNeverMissesIt) {
    constexpr int kRows = 500;
    constexpr int kUpdates = 300;
    constexpr int kRounds = 3;
    const std::string type = GetParam();
    os::ScopedTempDirectory dir("updaters");
    std::string setup = "CREATE TABLE LU (ID INTEGER, AMT INTEGER, PRIMARY KEY (ID));";
    for (int id = 0; id < kRows; ++id) {
        setup += "INSERT INTO LU VALUES (" + std::to_string(id) + ", 0);";
    }
    ShellHere(dir.path(), setup, {"--create"}, type);
    std::string script;
    for (int i = 0; i < kUpdates; ++i) {
        script += "UPDATE LU SET AMT = AMT + 1 WHERE ID = 0;\n";
    }
    const std::string file = dir.File("updates.sql");
    ASSERT_TRUE(WriteFileBytes(file, script));
    int reported = 0;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        for (const std::string& output : RunTwice(dir.path(), file, type)) {
            const int rows = Lines(output, "1 row");
            EXPECT_EQ(rows, kUpdates) << output;
            EXPECT_EQ(Lines(output, "0 rows"), 0);
            reported += rows;
        }
        EXPECT_EQ(ShellHere(dir.path(), "SELECT AMT FROM LU WHERE ID = 0", {}, type),
                  std::to_string(reported) + "\n(1 row)\n");
    }
    EXPECT_EQ(ShellHere(dir.path(), "SELECT COUNT(*) FROM LU WHERE AMT = 0", {}, type),
              std::to_string(kRows - 1) + "\n(1 row)\n");
}

#if defined(KS_COBC)
INSTANTIATE_TEST_SUITE_P(FileTypes, TwoUpdaters, ::testing::Values("isam", "mf"));
#else
INSTANTIATE_TEST_SUITE_P(FileTypes, TwoUpdaters, ::testing::Values("isam"));
#endif

// Both delete the lowest row again and again: a row goes once, and the
// rows each reports deleting add up to the rows gone.
TEST(TwoWriters, RowsDeletedByTwoProcessesAreCountedOnce) {
    os::ScopedTempDirectory dir("deleters");
    std::string setup = "CREATE TABLE Q (ID INTEGER, PRIMARY KEY (ID));";
    for (int id = 1; id <= 3 * kChanges; ++id) {
        setup += "INSERT INTO Q VALUES (" + std::to_string(id) + ");";
    }
    ShellHere(dir.path(), setup, {"--create"});
    std::string script;
    for (int i = 0; i < kChanges; ++i) {
        script += "DELETE FROM Q WHERE ID = (SELECT MIN(ID) FROM Q);\n";
    }
    const std::string file = dir.File("deletes.sql");
    ASSERT_TRUE(WriteFileBytes(file, script));
    int reported = 0;
    for (const std::string& output : RunTwice(dir.path(), file)) {
        reported += Lines(output, "1 row");
    }
    EXPECT_EQ(ShellHere(dir.path(), "SELECT COUNT(*) FROM Q"),
              std::to_string(3 * kChanges - reported) + "\n(1 row)\n");
}

}  // namespace
}  // namespace ks::test
