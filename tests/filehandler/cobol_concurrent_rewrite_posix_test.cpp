// Two programs that READ and REWRITE the same record of a file without a
// LOCK MODE clause lose none of each other's updates, as with GnuCOBOL's own
// indexed file: each adds 1 to a counter 300 times, retrying what another
// program's lock refused, and the counter ends 600 higher.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"
#include "tests/support/scratch_files.h"

namespace {

class CobolConcurrentRewriteTest : public ks::test::CobolProgramTest,
                                   public ::testing::WithParamInterface<const char*> {};

TEST_P(CobolConcurrentRewriteTest, NoUpdateOfTwoProgramsIsLost) {
    std::string connection = UseDatabase(GetParam());
    if (connection.empty()) {
        GTEST_SKIP() << skipped_;
    }
    ASSERT_TRUE(MakeCounterFile(connection));
    // Run alone once, then twice side by side.
    std::string counter = Build(ks::test::ProgramSource("COUNTER"), true);
    ASSERT_EQ(Run(counter, "alone"), Expected("COUNTER"))
        << ::testing::PrintToString(LogMessages());
    std::vector<std::string> first_lines;
    std::thread first([&] { first_lines = Run(counter, "first"); });
    std::vector<std::string> second_lines = Run(counter, "second");
    first.join();
    EXPECT_EQ(first_lines, Expected("COUNTER"));
    EXPECT_EQ(second_lines, Expected("COUNTER"));
    EXPECT_EQ(db_.Number("SELECT \"N\" FROM \"COUNTERS\" WHERE \"ID\" = 1"), 900)
        << ::testing::PrintToString(LogMessages());
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolConcurrentRewriteTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

}  // namespace
