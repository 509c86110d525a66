// The walk of a path: a file, or every file below a directory whatever its
// name, depth first in the order of the listing; a link back up ends, a
// source that copies itself ends, unnamed records are numbered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "generator/schema/import/directory_listing.h"
#include "tests/import/import_support.h"

namespace {

namespace fs = std::filesystem;
using ks::test::import::ImportTest;
using ks::test::repostore::QueueText;
using Lines = std::vector<std::string>;

class ImportWalkTest : public ImportTest {
  protected:
    // A source of one FD with the given record lines, in fixed format.
    void WriteSource(const std::string& relative, const std::string& fd,
                     const Lines& records) {
        const fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream out(path);
        out << "       FILE SECTION.\n       FD " << fd << ".\n";
        for (const std::string& line : records) {
            out << "       " << line << "\n";
        }
    }

    fs::path root_ = fs::path(scratch_.path()) / "sources";
};

// Puts the platform's listing back at the end of a test.
struct ListerRestored {
    ~ListerRestored() { ks::schema::InstallDirectoryLister(nullptr); }
};

TEST_P(ImportWalkTest, EveryFileBelowTheDirectoryInListingOrder) {
    WriteSource("a.cbl", "A-FILE", {"01 A-REC PIC X(4)."});
    WriteSource("sub/b.txt", "B-FILE", {"01 B-REC PIC X(4)."});
    WriteSource("sub/deeper/c", "C-FILE", {"01 PIC X(4).", "01 PIC X(8)."});
    std::error_code error;
    fs::create_directory_symlink(root_, root_ / "sub" / "loop", error);
    const Lines walked = {"A-FILE/A-REC A_REC", "B-FILE/B-REC B_REC",
                          "C-FILE/RECORD-1 RECORD_1", "C-FILE/RECORD-2 RECORD_2"};
    EXPECT_EQ(Import(root_.string()), walked);
    EXPECT_EQ(Query("SELECT \"SOURCE_FILE\" FROM \"TLM_FILES\" WHERE \"RECORD\" = 'B-REC'"),
              (root_ / "sub" / "b.txt").string());

    // The listing's order decides.
    ListerRestored restored;
    ks::schema::InstallDirectoryLister([](const std::string& directory) {
        Lines names = ks::schema::ListDirectoryByName(directory);
        return Lines(names.rbegin(), names.rend());
    });
    const Lines reversed = {"C-FILE/RECORD-1 RECORD_1", "C-FILE/RECORD-2 RECORD_2",
                            "B-FILE/B-REC B_REC", "A-FILE/A-REC A_REC"};
    EXPECT_EQ(Import(root_.string()), reversed);

    // One file alone; paths with wild cards and missing paths import nothing.
    EXPECT_EQ(Import((root_ / "a.cbl").string()), Lines({"A-FILE/A-REC A_REC"}));
    EXPECT_EQ(Import((root_ / "*.cbl").string()), Lines());
    EXPECT_EQ(Import((root_ / "missing").string()), Lines());
    EXPECT_EQ(Import(""), Lines());
}

TEST_P(ImportWalkTest, SourceThatCopiesItselfEndsAndSaysSo) {
    WriteSource("self.cbl", "S-FILE", {"01 S-REC.", "   05 S-A PIC X.", "   COPY \"self.cbl\"."});
    EXPECT_EQ(Import((root_ / "self.cbl").string(), DBC_SUCCESS_WITH_INFO),
              Lines({"S-FILE/S-REC S_REC"}));
    EXPECT_NE(QueueText(queue_).find("copies itself"), std::string::npos);
    EXPECT_EQ(Fields("S-FILE", "S-REC"),
              Lines({"1 S-REC S_REC 1 0 '' 0 0 1 1 -3 0", "2 S-A S_A 5 0 '' 0 0 1 1 12 1"}));
}

// A name that clashes again after the enclosing names were added gets a
// counter; one directly in the record gets a counter at once.
TEST_P(ImportWalkTest, ClashingColumnNamesGetSuffixesThenCounters) {
    WriteSource("clash.cbl", "K-FILE",
                {"01 K-REC.", "   05 HDR-A.", "      10 CODE-X PIC X.", "   05 CODE-X-HDR-B PIC X.",
                 "   05 HDR-B.", "      10 CODE-X PIC X.", "   05 CODE-X PIC X.",
                 "   05 CODE-X-1 PIC X."});
    // CODE-X-HDR-B takes the name CODE_X_HDR_B first; the second CODE-X
    // then finds both CODE_X and CODE_X_HDR_B taken.
    EXPECT_EQ(Import((root_ / "clash.cbl").string()), Lines({"K-FILE/K-REC K_REC"}));
    const Lines fields = Fields("K-FILE", "K-REC");
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[2], "3 CODE-X CODE_X 10 0 '' 0 0 1 1 12 1");
    EXPECT_EQ(fields[3], "4 CODE-X-HDR-B CODE_X_HDR_B 5 0 '' 0 1 1 1 12 1");
    EXPECT_EQ(fields[5], "6 CODE-X CODE_X_HDR_B_1 10 0 '' 0 2 1 1 12 1");
    EXPECT_EQ(fields[6], "7 CODE-X CODE_X_1 5 0 '' 0 3 1 1 12 1");
    EXPECT_EQ(fields[7], "8 CODE-X-1 CODE_X_1_1 5 0 '' 0 4 1 1 12 1");
}

INSTANTIATE_TEST_SUITE_P(Sqlite, ImportWalkTest, ::testing::Values("sqlite"),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
