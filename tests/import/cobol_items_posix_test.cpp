// A GnuCOBOL program keeps its indexed file in a table whose CREATE script
// and record-definition file were generated from the copybook it COPYs:
// 100 records written through sqlrecio32, read back by key and in key
// order, ten rewritten and ten deleted; every value checked in the table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "lib/base/platform/process/environment.h"
#include "tests/import/generation_fixture.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::test::import::FixturePath;
using ks::test::import::TargetGenerationTest;
using ks::test::repostore::QueueText;
using Lines = std::vector<std::string>;

#if defined(__SANITIZE_ADDRESS__)
// The program is not sanitized; the handler brings the run time with it.
const std::string kRunPrefix = "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 ";
#else
const std::string kRunPrefix;
#endif

// Each test instance runs against one target database. Compile and RunProgram leave the
// executable, its output and the compiler log in the scratch directory, and shell commands quote
// these paths in single quotes, so no path may contain one.
class CobolItemsTest : public TargetGenerationTest {
  protected:
    // The program compiled with sqlrecio32 as its file handler.
    std::string Compile() {
        // The library's path is split at its last slash: /b/libx.so gives -L'/b' and -l:libx.so,
        // where the colon asks the linker for that exact file name. The rpath lets the program
        // find the library again at run time. The path must contain a slash, or the second substr
        // throws.
        const std::string library = KS_SQLRECIO_LIBRARY;
        const std::string directory = library.substr(0, library.find_last_of('/'));
        const std::string executable = scratch_.File("items");
        const std::string command =
            "cobc -x -std=mf -fcallfh=SQLRECIO32 -I '" + FixturePath("") + "' -o '" + executable +
            "' '" + FixturePath("ITEMS.cbl") + "' -L'" + directory + "' -l:" +
            library.substr(directory.size() + 1) + " -Q -Wl,-rpath,'" + directory + "' > '" +
            executable + ".cobc' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ks::test::ReadFileBytes(executable + ".cobc");
        return executable;
    }

    Lines RunProgram(const std::string& executable) {
        const std::string output = scratch_.File("items.out");
        // The prefix stands after the cd, so its settings reach only the program. Standard error
        // joins the output, so an unexpected run-time message also breaks the comparison of lines.
        const std::string command = "cd '" + scratch_.path() + "' && " + kRunPrefix + "'" +
                                    executable + "' > '" + output + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ks::test::ReadFileBytes(output);
        return ks::test::ReadFileLines(output);
    }
};

TEST_P(CobolItemsTest, ProgramRunsOnTheGeneratedTable) {
    // Set before the import, which needs the path to find the copybook.
    SetAttribute("CopybookPaths", FixturePath(""));
    EXPECT_EQ(Import(FixturePath("itemsfd.cbl")), Lines({"ITEM-FILE/ITEM-REC ITEM_REC"}));
    ASSERT_EQ(TLMGENSetDatabaseTarget(queue_, connection_.c_str(), DBC_NTS), DBC_SUCCESS)
        << QueueText(queue_);
    ASSERT_EQ(DefGenBuildTableDefinition(queue_, repository_, "", "ITEM_REC"), DBC_SUCCESS)
        << QueueText(queue_);
    RunScript(Written(DefGenWriteCreateTable, "ITEM_REC"));
    ks::test::WriteFileBytes(scratch_.File("item_rec.rdf"),
                             Written(DefGenWriteRecordDefinition, "ITEM_REC"));
    // The RDF entry must name the file written just above, and TBL the table the script created.
    ks::test::WriteFileBytes(scratch_.File("sqlrecio.cfg"),
                             "[Files]\nITEMS='TBL=ITEM_REC;RDF=item_rec.rdf;" + connection_ + "'\n");
    // Set before the program starts, as the shell that std::system runs passes this environment
    // on.
    ks::os::SetEnv("TLM_DATA_DEFINITIONS", scratch_.path());
    ks::os::SetEnv("TLM_WRITE_ERROR_LOG", "YES");
    ks::os::SetEnv("TLM_ERROR_LOG_FILE", scratch_.File("error.log"));

    EXPECT_EQ(RunProgram(Compile()),
              Lines({"OPEN 00", "READ BAD 0000", "READ NEXT 0100 10", "CLOSE 00"}))
        << ks::test::ReadFileBytes(scratch_.File("error.log"));

    // 100 records written less ten deleted.
    EXPECT_EQ(Query(R"(SELECT COUNT(*) FROM "ITEM_REC")"), "90");
    // One count covers all conditions, so a single wrong value in a row lowers it. The
    // floating-point items hold quarters and eighths, which binary stores exactly: for item 50,
    // 12.5 * 4 and 6.25 * 8 both equal 50, so plain equality works.
    EXPECT_EQ(Query(R"(SELECT COUNT(*) FROM "ITEM_REC" WHERE "IT_LEAD" = -7 * "IT_ID" )"
                    R"(AND "IT_TRAIL" = 11 * "IT_ID" AND "IT_BIG" / "IT_ID" = 1000000007 )"
                    R"(AND "IT_PACKED" = 1.25 * "IT_ID" AND "IT_NATIVE" = 13 * "IT_ID" )"
                    R"(AND "IT_HUGE" = 3 * "IT_ID" )"
                    R"(AND "IT_COMPX" = 300 * "IT_ID" AND "IT_FLOAT" * 4 = "IT_ID" )"
                    R"(AND "IT_DOUBLE" * 8 = "IT_ID" AND "IT_TINY" = "IT_ID" )"
                    R"(AND "IT_CODES_1" = 'AB' AND "IT_CODES_2" = 'CD' AND "IT_DATA" = 'DATA')"),
              "90");
    EXPECT_EQ(Query(R"(SELECT COUNT(*) FROM "ITEM_REC" WHERE "IT_SMALL" = 1000 + "IT_ID" )"
                    R"(AND "IT_NAME" = 'REWRITTEN' AND "IT_ID" <= 10)"),
              "10");
    EXPECT_EQ(Query(R"(SELECT "IT_NAME", "IT_NOTE" FROM "ITEM_REC" WHERE "IT_ID" = 50)"),
              "NAME-0050|NOTE-0050");
    // With 90 rows left, a highest key of 90 shows that the deletions took the top ten.
    EXPECT_EQ(Query(R"(SELECT MAX("IT_ID") FROM "ITEM_REC")"), "90");

    RunScript(Written(DefGenWriteDropTable, "ITEM_REC"));
    EXPECT_EQ(CatalogColumns("ITEM_REC"), "");
}

INSTANTIATE_TEST_SUITE_P(Targets, CobolItemsTest,
                         ::testing::Values("sqlite", "postgresql", "mariadb"),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
