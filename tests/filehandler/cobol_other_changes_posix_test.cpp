// A program that keeps reading a file sees every change another program
// commits in between, on SQLite, where quiet stretches of reads share one
// read transaction: the other program here is SQLite's own shell, run by the
// COBOL program itself between its rounds of reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

class CobolOtherChangesTest : public ks::test::CobolProgramTest {};

TEST_F(CobolOtherChangesTest, ReadsSeeAnotherProgramsCommits) {
    if (std::system("sqlite3 -version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "sqlite3 (the shell) is not installed";
    }
    std::string connection = UseDatabase("sqlite");
    if (connection.empty()) {
        GTEST_SKIP() << skipped_;
    }
    ASSERT_TRUE(MakeCounterFile(connection));
    SetEnv("KS_TEST_CHANGE", "sqlite3 '" + File("test.db") +
                                 "' 'UPDATE COUNTERS SET N = N + 1 WHERE ID = 1;"
                                 " INSERT INTO COUNTERS SELECT MAX(ID) + 1, 0 FROM COUNTERS'");
    std::string program = Build(ks::test::ProgramSource("OTHERCHG"), true);
    EXPECT_EQ(Run(program, "otherchg"), Expected("OTHERCHG"))
        << ::testing::PrintToString(LogMessages());
}

}  // namespace
