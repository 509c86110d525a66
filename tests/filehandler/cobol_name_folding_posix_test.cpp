// A ".CRE" script that names its table and columns without quotes (or in
// the case the database keeps them) makes names the catalog keeps folded:
// PostgreSQL makes CREATE TABLE RERUN the table rerun. The program that
// asks for RERUN finds it all the same, on the run that made it and on the
// next one, which empties it instead of running the script again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/filehandler/connection/namefolding.h"
#include "tests/filehandler/cobol_program_posix.h"

namespace {

struct FoldingCase {
    const char* way;
    const char* name;
    const char* script;
};

constexpr const char* kUnquoted =
    "CREATE TABLE RERUN (ID INTEGER NOT NULL PRIMARY KEY, TEXT CHAR(8) NOT NULL)";
constexpr const char* kLowerCase =
    "create table rerun (id integer not null primary key, text char(8) not null)";
constexpr const char* kQuotedLower =
    "CREATE TABLE \"rerun\" (\"id\" INTEGER NOT NULL PRIMARY KEY, \"text\" CHAR(8) NOT NULL)";

// MariaDB keeps table names as written (lower_case_table_names 0 on these
// servers): there rerun is another table than RERUN, and only the columns
// fold.
constexpr FoldingCase kFoldingCases[] = {
    {"sqlite", "Unquoted", kUnquoted},
    {"sqlite", "LowerCase", kLowerCase},
    {"postgresql", "Unquoted", kUnquoted},
    {"postgresql", "LowerCase", kLowerCase},
    {"postgresql", "QuotedLower", kQuotedLower},
    {"mariadb", "Unquoted", kUnquoted},
    {"mariadb", "LowerCaseColumns",
     "CREATE TABLE RERUN (id INTEGER NOT NULL PRIMARY KEY, text CHAR(8) NOT NULL)"},
};

class CobolNameFoldingTest : public ks::test::CobolProgramTest,
                             public ::testing::WithParamInterface<FoldingCase> {};

TEST_P(CobolNameFoldingTest, ScriptsTableIsFoundOnEveryRun) {
    const FoldingCase& folding = GetParam();
    if (!UseWay(folding.way, ks::test::ReadProgramHeader("rerun").files)) {
        GTEST_SKIP() << skipped_;
    }
    // Unquoted, RERUN is the table each script makes on its database.
    db_.Exec("DROP TABLE RERUN");
    db_.Exec("DROP TABLE \"rerun\"");
    Write("RERUN.CRE", std::string(folding.script) + "\n");
    for (int run = 1; run <= 2; ++run) {
        EXPECT_EQ(RunProgram("rerun", folding.way), Expected("rerun"))
            << "run " << run << ": " << ::testing::PrintToString(LogMessages());
        EXPECT_EQ(db_.Number("SELECT COUNT(*) FROM RERUN"), 3) << "run " << run;
    }
    EXPECT_EQ(LogMessages(), std::vector<std::string>{});
    db_.Exec("DROP TABLE RERUN");
}

INSTANTIATE_TEST_SUITE_P(Databases, CobolNameFoldingTest, ::testing::ValuesIn(kFoldingCases),
                         [](const ::testing::TestParamInfo<FoldingCase>& param_info) {
                             return std::string(param_info.param.way) + "_" + param_info.param.name;
                         });

using ks::fh::NameFolding;

struct MatchCase {
    NameFolding folding;
    const char* given;
    const char* catalog;
    bool matches;
};

constexpr MatchCase kMatchCases[] = {
    {NameFolding::kExact, "LVFILE", "LVFILE", true},
    {NameFolding::kExact, "LVFILE", "lvfile", false},
    {NameFolding::kLower, "LVFILE", "lvfile", true},
    {NameFolding::kLower, "LvFile", "lvfile", true},
    {NameFolding::kLower, "lvfile", "LVFILE", false},
    {NameFolding::kUpper, "lvfile", "LVFILE", true},
    {NameFolding::kUpper, "LVFILE", "lvfile", false},
    {NameFolding::kAnyCase, "LvFile", "lVfILE", true},
    {NameFolding::kAnyCase, "LVFILE", "LVFILE2", false},
    {NameFolding::kLower, "LV_FILE", "lv_file", true},
};

TEST(NameFolding, MatchesNamesAsTheDatabaseFoldsThem) {
    for (const MatchCase& match : kMatchCases) {
        EXPECT_EQ(ks::fh::FoldedNameMatches(match.folding, match.given, match.catalog),
                  match.matches)
            << match.given << " / " << match.catalog;
    }
}

TEST(NameFolding, FollowsIdentifierCaseAndLowerCaseTableNames) {
    EXPECT_EQ(ks::fh::FoldingOfIdentifierCase(SQL_IC_LOWER), NameFolding::kLower);
    EXPECT_EQ(ks::fh::FoldingOfIdentifierCase(SQL_IC_UPPER), NameFolding::kUpper);
    EXPECT_EQ(ks::fh::FoldingOfIdentifierCase(SQL_IC_MIXED), NameFolding::kAnyCase);
    EXPECT_EQ(ks::fh::FoldingOfIdentifierCase(SQL_IC_SENSITIVE), NameFolding::kExact);
    EXPECT_EQ(ks::fh::FoldingOfLowerCaseTableNames(0), NameFolding::kExact);
    EXPECT_EQ(ks::fh::FoldingOfLowerCaseTableNames(1), NameFolding::kLower);
    EXPECT_EQ(ks::fh::FoldingOfLowerCaseTableNames(2), NameFolding::kAnyCase);
}

}  // namespace
