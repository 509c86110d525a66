// A program that opens its file OUTPUT runs twice on every database with a
// ".CRE" script a DBA writes (a plain CREATE TABLE): the second run empties
// the table and writes again instead of failing on the table the first run
// made. Where the table is dropped first (its ".DEL" script, or
// TLM_RECREATE_TABLES), the script makes it again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/filehandler/cobol_program_posix.h"

namespace {

enum class Renewal { kEmptied, kDroppedByScript, kRecreated };

struct RerunCase {
    const char* way;
    Renewal renewal;
};

constexpr RerunCase kRerunCases[] = {
    {"sqlite", Renewal::kEmptied},          {"postgresql", Renewal::kEmptied},
    {"mariadb", Renewal::kEmptied},         {"sqlite", Renewal::kDroppedByScript},
    {"postgresql", Renewal::kRecreated},    {"mariadb", Renewal::kDroppedByScript},
};

class CobolRerunTest : public ks::test::CobolProgramTest,
                       public ::testing::WithParamInterface<RerunCase> {};

TEST_P(CobolRerunTest, SecondRunWritesAsTheFirstDid) {
    const RerunCase& rerun = GetParam();
    if (!UseWay(rerun.way, ks::test::ReadProgramHeader("rerun").files)) {
        GTEST_SKIP() << skipped_;
    }
    if (rerun.renewal == Renewal::kDroppedByScript) {
        Write("RERUN.DEL", "DROP TABLE \"RERUN\"\n");
    }
    if (rerun.renewal == Renewal::kRecreated) {
        SetEnv("TLM_RECREATE_TABLES", "YES");
    }
    for (int run = 1; run <= 2; ++run) {
        EXPECT_EQ(RunProgram("rerun", rerun.way), Expected("rerun"))
            << "run " << run << ": " << ::testing::PrintToString(LogMessages());
        EXPECT_EQ(db_.Count("RERUN"), 3) << "run " << run;
    }
    EXPECT_EQ(LogMessages(), std::vector<std::string>{});
}

std::string RerunCaseName(const ::testing::TestParamInfo<RerunCase>& info) {
    static const char* const kRenewals[] = {"Emptied", "DroppedByScript", "Recreated"};
    return std::string(info.param.way) + "_" + kRenewals[static_cast<int>(info.param.renewal)];
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolRerunTest, ::testing::ValuesIn(kRerunCases),
                         RerunCaseName);

}  // namespace
