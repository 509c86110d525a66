// Every program of tests/filehandler/programs that names its runs prints,
// each way it names (on GnuCOBOL's own file handler, through sqlrecio32 on
// each database), exactly its expected output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

class CobolProgramsTest : public ks::test::CobolProgramTest,
                          public ::testing::WithParamInterface<std::string> {};

TEST_P(CobolProgramsTest, PrintsItsExpectedOutput) {
    const std::string& run = GetParam();
    std::string program = run.substr(0, run.find('/'));
    std::string way = run.substr(run.find('/') + 1);
    if (!UseWay(way, ks::test::ReadProgramHeader(program).files)) {
        GTEST_SKIP() << skipped_;
    }
    EXPECT_EQ(RunProgram(program, way), Expected(program, way))
        << ::testing::PrintToString(LogMessages());
}

INSTANTIATE_TEST_SUITE_P(Programs, CobolProgramsTest,
                         ::testing::ValuesIn(ks::test::ListedProgramRuns()),
                         [](const ::testing::TestParamInfo<std::string>& param_info) {
                             std::string name = param_info.param;
                             name[name.find('/')] = '_';
                             return name;
                         });

}  // namespace
