// A WRITE into a table whose key the database generates (a field marked
// AutoUnique in the record-definition file) brings the generated number
// back into the record, all 64 bits of it.
#include <gtest/gtest.h>

#include <string>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

class CobolAutoUniqueTest : public ks::test::CobolProgramTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(CobolAutoUniqueTest, WriteReturnsTheGeneratedKey) {
    // The table holds 4999999999; the database numbers on from 5000000000.
    if (!UseWay(GetParam(), {{"NUMFILE", "NUMBERS"}})) {
        GTEST_SKIP() << skipped_;
    }
    EXPECT_EQ(RunProgram("numbering", GetParam()), Expected("numbering"))
        << ::testing::PrintToString(LogMessages());
    EXPECT_EQ(db_.Count("NUMBERS"), 3);
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolAutoUniqueTest, ::testing::Values("sqlite", "mariadb"));

}  // namespace
