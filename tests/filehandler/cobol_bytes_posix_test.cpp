// A field whose column keeps bytes round-trips every byte through WRITE,
// READ and REWRITE (programs/bytesfield.cbl); the text column beside it
// refuses LOW-VALUES with 30 and says why in the error log, naming the
// column, instead of keeping less than was written. The bytes column's type
// is one the data source knows: no OPEN logs it as unknown.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

class CobolBytesTest : public ks::test::CobolProgramTest,
                       public ::testing::WithParamInterface<const char*> {};

TEST_P(CobolBytesTest, TextColumnRefusesLowValuesWithItsReason) {
    if (!UseWay(GetParam(), ks::test::ReadProgramHeader("bytesfield").files)) {
        GTEST_SKIP() << skipped_;
    }
    EXPECT_EQ(RunProgram("bytesfield", GetParam()), Expected("bytesfield", GetParam()));
    std::vector<std::string> log = LogMessages();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("low-values") != std::string::npos &&
               line.find("NOTE") != std::string::npos;
    })) << ::testing::PrintToString(log);
    // The bytes column keeps every value.
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("\"DATA\" does not keep") != std::string::npos ||
               line.find("lists no type") != std::string::npos;
    })) << ::testing::PrintToString(log);
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolBytesTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"));

}  // namespace
