// Where the files of a catalog's tables may lie: inside its directory,
// symbolic links followed before that is judged; how their names are kept
// (relative to the directory, so a copy of it works on its own files); a
// catalog made with a relative directory, used from elsewhere.
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "lib/datasrc/catalog/rows/catalogdata.h"
#include "lib/datasrc/catalog/rows/sysnames.h"
#include "lib/datasrc/catalog/rows/systablerows.h"
#include "tests/catalog/catalog_fixture.h"

namespace {

namespace fs = std::filesystem;
using ks::test::Catalog;
using ks::test::Messages;
using ks::test::ScopedQueue;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// One file name to try: `what` labels a failure, and `inside` says whether making and dropping the
// file must be allowed.
struct PlaceCase {
    const char* what;
    std::string name;  // "@" stands for the catalog's directory
    bool inside;
};

// The links named here are made by the test below. "again" points to "out", which points outside,
// so the whole chain has to be followed. The target of "leak.dat" never exists, so a link must be
// judged by where it leads even when nothing is there yet.
const PlaceCase kPlaceCases[] = {
    {"a bare name", "t1.dat", true},
    {"a name in a subdirectory", "sub/t2.dat", true},
    {"an absolute name in the directory", "@/t3.dat", true},
    {"through a link to a subdirectory", "tosub/t4.dat", true},
    {"climbing out", "../t5.dat", false},
    {"an absolute name elsewhere", "@/../t6.dat", false},
    {"through a link to a directory outside", "out/t7.dat", false},
    {"a link to a file outside", "leak.dat", false},
    {"a link to a link outside", "again/t8.dat", false},
};

class TableFiles : public ::testing::Test {
  protected:
    ScopedQueue queue;
};

// Tries each place on one open catalog. An allowed file is made and dropped again, a refused one
// must fail in both calls, and the directory outside must stay empty throughout.
TEST_F(TableFiles, OnlyFilesThatResolveInsideTheCatalogsDirectoryAreMadeOrDeleted) {
    Catalog catalog(queue, {"DISAM", 8}, "Version3");
    ASSERT_EQ(catalog.Create(), DBC_SUCCESS) << ::testing::PrintToString(Messages(queue));
    ASSERT_NE(catalog.Open(), nullptr);
    const fs::path home = catalog.qualifier();
    // A sibling whose name begins with the catalog's own: for /tmp/cat it is /tmp/cat-outside.
    // Comparing the paths as plain text prefixes would wrongly take it for a place inside.
    const fs::path outside = home.parent_path() / (home.filename().string() + "-outside");
    fs::create_directory(outside);
    fs::create_directory(home / "sub");
    fs::create_directory_symlink(home / "sub", home / "tosub");
    fs::create_directory_symlink(outside, home / "out");
    fs::create_symlink(outside / "leak.dat", home / "leak.dat");
    fs::create_directory_symlink(home / "out", home / "again");
    for (const PlaceCase& c : kPlaceCases) {
        SCOPED_TRACE(c.what);
        ks::test::SqlTable table(queue, "CREATE TABLE T (ID INTEGER, PRIMARY KEY (ID))", 8);
        std::string name = c.name;
        // "@/../t6.dat" becomes the catalog's directory followed by "/../t6.dat": it starts with
        // the right directory and still ends up in its parent.
        if (name[0] == '@') {
            name = home.string() + name.substr(1);
        }
        // Replaces the file name of the definition before any file is made, using memory from the
        // table's own heap.
        table->filename = DBCStrAllocS(queue, table->heap, name.c_str(), DBC_NTS);
        const DBCRETURN made = DSCreateTableFileLocalS(queue, catalog.handle(), table.get());
        if (c.inside) {
            EXPECT_EQ(made, DBC_SUCCESS) << ::testing::PrintToString(Messages(queue));
            EXPECT_EQ(DSDropTableFileLocalS(queue, catalog.handle(), table.get()), DBC_SUCCESS)
                << ::testing::PrintToString(Messages(queue));
        } else {
            EXPECT_EQ(made, DBC_ERROR);
            EXPECT_THAT(Messages(queue),
                        ElementsAre(HasSubstr("The file name leaves the directory of the catalog")));
            // The drop is refused by the name as well, though the create has made no file.
            EXPECT_EQ(DSDropTableFileLocalS(queue, catalog.handle(), table.get()), DBC_ERROR);
        }
        // The refused drop leaves its message and its code in the queue. Both are cleared so that
        // the next case is judged on its own messages.
        DBCFreeMsgsS(queue);
        DBCResetMsgCodeS(queue, DBC_ERROR);
        // Looks at the disk besides the return codes. It covers the names that go through links;
        // the two that climb out would land in the parent directory, not here.
        EXPECT_TRUE(fs::is_empty(outside));
    }
    // This directory lies beside the catalog's, not in it, so it has to be removed separately.
    fs::remove_all(outside);
}

// Creates table CUST on `catalog` and gives back its file's name.
std::string MakeTable(DBCHANDLE queue, Catalog& catalog) {
    ks::test::SqlTable user(queue, "CREATE TABLE CUST (ID INTEGER, PRIMARY KEY (ID))", 8);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so can't be
    // used in a function that returns a string.
    EXPECT_EQ(DSCreateTableFileLocalS(queue, catalog.handle(), user.get()), DBC_SUCCESS);
    EXPECT_EQ(DSCreateTableDefinitionLocalS(queue, catalog.handle(), user.get(), nullptr, 0),
              DBC_SUCCESS);
    // The return type makes this a string of its own, which stays valid after the table definition
    // is gone.
    return user->filename;
}

// Gives the file name as the load resolves it, not as SYSTABLES stores it. A failed load gives
// "(none)", so the caller's comparison fails with a readable text. The name is copied out before
// the table is freed.
std::string LoadedFile(DBCHANDLE queue, DBCHANDLE catalog) {
    PDSTABLE_S table =
        DSLoadTableDefinitionLocalS(queue, catalog, nullptr, 0, "CUST", DBC_NTS, nullptr, 0);
    const std::string file = table != nullptr ? table->filename : "(none)";
    DSFreeTableS(queue, table);
    return file;
}

// First a relative name must follow the copy, then an absolute one must stay with the original.
// Both catalogs exist side by side, so a wrong directory would show up as the other one's path.
TEST_F(TableFiles, ACopiedCatalogWorksOnTheCopysFilesAndAbsoluteNamesStillOpen) {
    Catalog catalog(queue, {"DISAM", 8}, "Version3");
    ASSERT_EQ(catalog.Create(), DBC_SUCCESS);
    ASSERT_NE(catalog.Open(), nullptr);
    const std::string original = MakeTable(queue, catalog);
    // The stored name is the bare "CUST", without a directory; the check after the copy rests on
    // this.
    EXPECT_THAT(ks::test::SystemRows(queue, catalog.handle(), "SYSTABLES",
                                     {"TABLE_NAME", "FILE_NAME"}),
                ::testing::Contains("CUST|CUST"));
    catalog.Close();

    // This catalog is never created, only given the files of the closed one, so its SYSTABLES
    // holds the very rows the original wrote.
    Catalog copy(queue, {"DISAM", 8}, "Version3");
    for (const auto& entry : fs::directory_iterator(catalog.qualifier())) {
        fs::copy_file(entry.path(), fs::path(copy.qualifier()) / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    }
    ASSERT_NE(copy.Open(), nullptr) << ::testing::PrintToString(Messages(queue));
    EXPECT_EQ(LoadedFile(queue, copy.handle()), copy.qualifier() + "/CUST");

    // A name kept absolute, as catalogs kept them before, stands as it is.
    {
        namespace t = ks::catalog::tables;
        auto* data = static_cast<CATALOGDATA*>(copy.handle());
        // The block ends the life of these rows before the catalog under them is closed.
        ks::catalog::SystemRows rows(queue, *data, "SYSTABLES", "Update", t::kNames);
        ASSERT_TRUE(rows.Open());
        // Goes on after DBC_SUCCESS and after 1; any other code, the end of the rows among them,
        // stops the loop.
        for (DBCRETURN rc = rows.FetchFirst(); rc == DBC_SUCCESS || rc == 1; rc = rows.Next()) {
            if (rows.Text(t::TABLE_NAME) == "CUST") {
                rows.Put(t::FILE_NAME, original);
                rows.Update();
            }
        }
        // The loop ends on a code of its own, which is reset here so that it does not stay in the
        // queue for the calls below.
        DBCResetMsgCodeS(queue, DBC_NO_DATA);
    }
    copy.Close();
    ASSERT_NE(copy.Open(), nullptr);
    // The file was copied, not moved, so the absolute name still leads to the first catalog's
    // table.
    EXPECT_EQ(LoadedFile(queue, copy.handle()), original);
    EXPECT_THAT(Messages(queue), ::testing::IsEmpty());
}

// Runs `body` with `directory` as the working directory.
template <typename Body>
void InDirectory(const fs::path& directory, Body&& body) {
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow. A failed ASSERT inside `body` returns from the lambda only, and the directory is
    // still restored.
    const fs::path before = fs::current_path();
    fs::current_path(directory);
    body();
    fs::current_path(before);
}

TEST_F(TableFiles, ACatalogMadeWithARelativeDirectoryWorksFromAnyWorkingDirectory) {
    ks::os::ScopedTempDirectory top("ksrelative");
    fs::create_directory(fs::path(top.path()) / "cat");
    fs::create_directory(fs::path(top.path()) / "elsewhere");
    // A decoy with the same relative name: a stored "cat" that was resolved against the working
    // directory would lead here.
    fs::create_directory(fs::path(top.path()) / "elsewhere" / "cat");
    const std::string relative = "Driver=x;Qualifier=cat;FileType=D-ISAM;Layout=Version3";
    InDirectory(top.path(), [&] {
        ASSERT_EQ(DSCreateCatalogLocalS(queue, relative.c_str(), DBC_NTS), DBC_SUCCESS)
            << ::testing::PrintToString(Messages(queue));
        DBCHANDLE catalog = DSOpenCatalogLocalS(queue, relative.c_str(), DBC_NTS);
        ASSERT_NE(catalog, nullptr);
        ks::test::SqlTable user(queue, "CREATE TABLE CUST (ID INTEGER, PRIMARY KEY (ID))", 8);
        EXPECT_EQ(DSCreateTableFileLocalS(queue, catalog, user.get()), DBC_SUCCESS);
        EXPECT_EQ(DSCreateTableDefinitionLocalS(queue, catalog, user.get(), nullptr, 0),
                  DBC_SUCCESS);
        DSCloseCatalogLocalS(queue, catalog);
    });
    // From another directory, which has a "cat" of its own, the absolute
    // name of the catalog's directory finds the catalog's files.
    const std::string absolute = "Driver=x;Qualifier=" + top.path() +
                                 "/cat;FileType=D-ISAM;Layout=Version3";
    InDirectory(fs::path(top.path()) / "elsewhere", [&] {
        DBCHANDLE catalog = DSOpenCatalogLocalS(queue, absolute.c_str(), DBC_NTS);
        ASSERT_NE(catalog, nullptr) << ::testing::PrintToString(Messages(queue));
        // The table's file is found under the directory the catalog was made in, though the
        // working directory is now another one.
        EXPECT_EQ(LoadedFile(queue, catalog), top.path() + "/cat/CUST");
        DSCloseCatalogLocalS(queue, catalog);
    });
    // Nothing may have been written to the decoy while the catalog was in use.
    EXPECT_TRUE(fs::is_empty(fs::path(top.path()) / "elsewhere" / "cat"));
    EXPECT_THAT(Messages(queue), ::testing::IsEmpty());
    // The absolute attributes are needed here, as the first working directory is back and "cat"
    // would be looked up there.
    DSDropCatalogLocalS(queue, absolute.c_str(), DBC_NTS);
}

}  // namespace
