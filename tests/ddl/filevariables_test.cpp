// A table's file named through a variable (here of the process
// environment, asked last after the data source's own): made, opened
// and deleted at the one place the variable names, on the file types whose
// files lie on a disk.
#include <gmock/gmock.h>

#include <filesystem>
#include <set>
#include <string>

#include "lib/base/platform/files/tempfile.h"
#include "lib/base/platform/process/environment.h"
#include "tests/ddl/ddl_fixture.h"

namespace {

using ks::test::Messages;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class FileVariables : public ks::test::DdlTest {
  protected:
    // Every file below `directory`, relative to it.
    static std::set<std::string> FilesBelow(const std::string& directory) {
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
            if (entry.is_regular_file()) {
                files.insert(std::filesystem::relative(entry.path(), directory).string());
            }
        }
        return files;
    }
    // Whether a file of the table "v1" lies right in `directory`.
    static bool HoldsTableFile(const std::string& directory) {
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            if (entry.path().filename().string().starts_with("v1")) {
                return true;
            }
        }
        return false;
    }

    ks::os::ScopedTempDirectory elsewhere{"ksvariable"};
};

constexpr const char* kCreate =
    "CREATE TABLE V1 (A CHAR(8), PRIMARY KEY (A), FILENAME '$(AUDITDATA)/v1')";

struct Place {
    const char* name;
    bool absolute;  // the variable holds an absolute folder, else "data"
};

TEST_P(FileVariables, AFileNamedByAVariableIsMadeReadAndDeletedWhereItNames) {
    for (const Place place : {Place{"relative", false}, Place{"absolute", true}}) {
        SCOPED_TRACE(place.name);
        catalog =
            std::make_unique<ks::test::DdlCatalog>(queue.get(), GetParam().kind, GetParam().layout);
        const std::string qualifier = catalog->files().qualifier();
        const std::string folder =
            place.absolute ? elsewhere.path() : catalog->files().File("data");
        std::filesystem::create_directories(folder);
        const ks::os::ScopedEnv variable("AUDITDATA", place.absolute ? folder : "data");
        Make();
        const std::set<std::string> before = FilesBelow(qualifier);

        EXPECT_THAT(catalog->Run(kCreate), IsEmpty());
        EXPECT_TRUE(HoldsTableFile(folder));
        EXPECT_FALSE(HoldsTableFile(qualifier));
        // Opened again from the kept definition: written and read there.
        catalog->Insert("V1", {{"A", ks::test::TextValue("first")}});
        EXPECT_THAT(catalog->Rows("V1"), ElementsAre("first"));

        EXPECT_THAT(catalog->Run("DROP TABLE V1"), IsEmpty());
        EXPECT_FALSE(catalog->Defines("V1"));
        EXPECT_EQ(FilesBelow(qualifier), before);
        EXPECT_THAT(FilesBelow(folder), IsEmpty());
    }
}

// A variable without a value leaves the name as it is written: no folder
// of that name is there, so nothing is made and no table is kept.
TEST_P(FileVariables, AnUnsetVariableLeavesTheNameAsWritten) {
    const ks::os::ScopedEnv unset("AUDITDATA", std::nullopt);
    Make();
    const std::set<std::string> before = FilesBelow(catalog->files().qualifier());
    EXPECT_THAT(catalog->Run(kCreate), ElementsAre(HasSubstr("$(AUDITDATA)/v1")));
    EXPECT_FALSE(catalog->Defines("V1"));
    EXPECT_EQ(FilesBelow(catalog->files().qualifier()), before);
}

// The file types whose files lie on a disk: D-ISAM and GnuCOBOL's files.
const ks::test::CatalogCase kFileCases[] = {
    {{"DISAM", 8}, "Version3"},
    {{"DISAM", 8}, "Version5"},
    {{"MicroFocus", 1}, "Version5"},
};

INSTANTIATE_TEST_SUITE_P(Catalogs, FileVariables, ::testing::ValuesIn(kFileCases),
                         ks::test::CatalogCaseName());

}  // namespace
