// READ and START positioning through sqlrecio32 with the rows a program has
// read kept in a temporary file: the program "positions" prints what it
// prints with them in memory and on GnuCOBOL's own indexed file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

class CobolPositioningTest : public ks::test::CobolProgramTest,
                             public ::testing::WithParamInterface<const char*> {};

TEST_P(CobolPositioningTest, RowsKeptInATemporaryFilePositionAsInMemory) {
    if (!UseWay(GetParam(), {{"POSFILE", "POSITIONS"}})) {
        GTEST_SKIP() << skipped_;
    }
    SetEnv("TLM_TEMPORARY_FILES", "FILE");
    std::vector<std::string> expected = Expected("positions");
    ASSERT_GT(expected.size(), 50u);
    EXPECT_EQ(RunProgram("positions", GetParam()), expected)
        << ::testing::PrintToString(LogMessages());
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolPositioningTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

}  // namespace
