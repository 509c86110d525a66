// A program killed (SIGKILL) in the middle of a write loop loses no record
// it wrote and leaves no half-written one: the table then holds records 1
// to n, each whole.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

class CobolKillTest : public ks::test::CobolProgramTest,
                      public ::testing::WithParamInterface<const char*> {};

TEST_P(CobolKillTest, AKilledWriterLeavesOnlyWholeRecords) {
    connection_ = UseDatabase(GetParam());
    if (connection_.empty()) {
        GTEST_SKIP() << skipped_;
    }
    db_.Exec("DROP VIEW \"LOOP_BEYOND\"");
    db_.Exec("DROP VIEW \"LOOP_BROKEN\"");
    ASSERT_TRUE(UseWay(GetParam(), {{"LOOPFILE", "LOOP"}}));
    ASSERT_TRUE(
        db_.Exec("CREATE VIEW \"LOOP_BROKEN\" AS SELECT * FROM \"LOOP\" WHERE "
                 "\"COPY\" <> \"ID\" OR \"TEXT\" <> '" +
                 std::string(200, 'x') + "'"));
    // Built first, then started in the background.
    std::string writer = Build(ks::test::ProgramSource("writer"), true);
    ASSERT_FALSE(writer.empty());
    std::string start = ks::test::kRunPrefix + "'" + writer + "' > '" + File("writer.bg") +
                        "' 2>&1 & echo $! > '" + File("writer.pid") + "'";
    ASSERT_EQ(std::system(start.c_str()), 0);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (db_.Count("LOOP") < 300 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    int pid = std::stoi(ks::test::ReadFileBytes(File("writer.pid")));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    int rows = db_.Count("LOOP");
    EXPECT_GE(rows, 300) << ks::test::ReadFileBytes(File("writer.bg"));
    // Every record whole, and records 1 to n without a gap.
    EXPECT_EQ(db_.Count("LOOP_BROKEN"), 0);
    ASSERT_TRUE(
        db_.Exec("CREATE VIEW \"LOOP_BEYOND\" AS SELECT * FROM \"LOOP\" WHERE \"ID\" < 1 "
                 "OR \"ID\" > " +
                 std::to_string(rows)));
    EXPECT_EQ(db_.Count("LOOP_BEYOND"), 0);
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolKillTest, ::testing::Values("sqlite", "postgresql"));

}  // namespace
