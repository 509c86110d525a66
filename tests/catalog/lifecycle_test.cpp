// Catalogs created, opened, closed, moved with their directory and dropped
// on every local file type and layout; the attributes that choose the
// layout, and what an open keeps.
#include <gmock/gmock.h>

#include <filesystem>
#include <string>

#include "lib/datasrc/catalog/rows/catalogdata.h"
#include "tests/catalog/catalog_fixture.h"

namespace {

using ks::test::Catalog;
using ks::test::FileKind;
using ks::test::Messages;
using ks::test::ScopedQueue;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The parameter of both suites here. Only the Lifecycle test reads system_tables, and not for
// Version5, so the other cases leave it empty.
struct LifecycleCase {
    FileKind kind;
    const char* layout;
    std::vector<std::string> system_tables;  // TABLE_NAME|TABLE_TYPE of SYSTABLES
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LifecycleCase. A failing case then prints as "DISAM Version3" instead of as raw bytes.
void PrintTo(const LifecycleCase& c, std::ostream* os) {
    *os << c.kind.label << " " << c.layout;
}

// Kept in ascending order: the test sorts the rows it reads and compares the vectors element by
// element, so an entry out of place fails even when the same tables exist.
const std::vector<std::string> kVersion3Tables = {
    "SYSCOLUMNS|SYSTEM TABLE", "SYSINDEXES|SYSTEM TABLE", "SYSTABLES|SYSTEM TABLE",
    "SYSTYPES|SYSTEM TABLE"};
// The Version3 list with SYSFILTERS added in its sorted place, between SYSCOLUMNS and SYSINDEXES.
const std::vector<std::string> kVersion4Tables = {
    "SYSCOLUMNS|SYSTEM TABLE", "SYSFILTERS|SYSTEM TABLE", "SYSINDEXES|SYSTEM TABLE",
    "SYSTABLES|SYSTEM TABLE", "SYSTYPES|SYSTEM TABLE"};

class Lifecycle : public ::testing::TestWithParam<LifecycleCase> {
  protected:
    // A skip raised in SetUp keeps the test body from running at all. Moves inherits it, so its
    // Micro Focus case is skipped under the same condition.
    void SetUp() override {
        if (!ks::test::CatalogsAvailable(GetParam().kind)) {
            GTEST_SKIP() << ks::test::kNoMicroFocusCatalogs;
        }
    }
    // As a member, the queue is built before the test body and destroyed after it, so it outlives
    // each Catalog that a body declares on it.
    ScopedQueue queue;
};

// Walks one catalog through its whole life. The order matters: the rows are read while it is open,
// the drop comes after the close, and the last open has to fail because the drop removed what it
// would find.
TEST_P(Lifecycle, CreatesOpensAndDropsTheSystemTables) {
    const LifecycleCase& c = GetParam();
    Catalog catalog(queue, c.kind, c.layout);
    ASSERT_EQ(catalog.Create(), DBC_SUCCESS) << ::testing::PrintToString(Messages(queue));
    ASSERT_NE(catalog.Open(), nullptr) << ::testing::PrintToString(Messages(queue));
    // Each row comes back as its columns joined by a bar, for example "SYSTABLES|SYSTEM TABLE".
    // The order of the rows is not part of the test, hence the sort.
    std::vector<std::string> tables =
        ks::test::SystemRows(queue, catalog.handle(), "SYSTABLES", {"TABLE_NAME", "TABLE_TYPE"});
    std::sort(tables.begin(), tables.end());
    // The Version5 cases carry an empty list, so only the number of rows can be checked for them.
    if (std::string(c.layout) == "Version5") {
        EXPECT_EQ(tables.size(), 13u);  // fifteen less SYSUSERS and SYSPRIVILEGES
    } else {
        EXPECT_EQ(tables, c.system_tables);
    }
    // A catalog on Micro Focus files opens its system tables around each
    // operation, as their handles do not see the rows another handle wrote;
    // the others, D-ISAM's among them, keep them open.
    const auto* data = static_cast<const CATALOGDATA*>(catalog.handle());
    // Among the cases below type 1 is Micro Focus, where the handle must be null between
    // operations; for 8 and 11 it must be set.
    EXPECT_EQ(data->systables != nullptr, c.kind.type != 1);
    EXPECT_THAT(Messages(queue), IsEmpty());

    catalog.Close();
    // The drop works from the attribute string, not from a handle, so the catalog can be closed
    // first. The open that follows must return null; what it reports is thrown away, not compared.
    EXPECT_EQ(DSDropCatalogLocalS(queue, catalog.Attributes().c_str(), DBC_NTS), DBC_SUCCESS);
    EXPECT_EQ(catalog.Open(), nullptr);
    DBCFreeMsgsS(queue);
    // For the kinds other than Temp the drop must leave no file behind in the catalog's directory.
    if (c.kind.type != 11) {
        EXPECT_TRUE(std::filesystem::is_empty(catalog.qualifier()));
    }
}

// Catalogs whose files lie in a directory.
class Moves : public Lifecycle {};

// Builds a catalog with one user table, moves its files into another directory while it is closed,
// and checks the names from both sides: as the rows of SYSTABLES store them and as a loaded
// definition gives them back.
TEST_P(Moves, AfterTheDirectoryMovedTheUpdatePointsTheSystemTablesThere) {
    const LifecycleCase& c = GetParam();
    Catalog catalog(queue, c.kind, c.layout);
    ASSERT_EQ(catalog.Create(), DBC_SUCCESS) << ::testing::PrintToString(Messages(queue));
    ASSERT_NE(catalog.Open(), nullptr);
    ks::test::SqlTable user(
        queue, "CREATE TABLE CUST (ID INTEGER, NAME CHAR(10), PRIMARY KEY (ID))", c.kind.type);
    ASSERT_EQ(DSCreateTableFileLocalS(queue, catalog.handle(), user.get()), DBC_SUCCESS);
    ASSERT_EQ(DSCreateTableDefinitionLocalS(queue, catalog.handle(), user.get(), nullptr, 0),
              DBC_SUCCESS);
    // Only the last component of this name is used later, since the move changes the directory in
    // front of it.
    const std::string user_file = user->filename;
    catalog.Close();

    // The new directory lies inside the old one, so the loop below meets "moved" itself as an
    // entry. The test for regular files passes over it; without that, the loop would try to rename
    // the directory into itself.
    const std::string moved = catalog.qualifier() + "/moved";
    std::filesystem::create_directory(moved);
    for (const auto& entry : std::filesystem::directory_iterator(catalog.qualifier())) {
        if (entry.is_regular_file()) {
            std::filesystem::rename(entry.path(), moved / entry.path().filename());
        }
    }
    catalog.MoveTo(moved);
    // No catalog file is left in the old directory, so this open succeeds only if the catalog is
    // looked for in the new one.
    ASSERT_NE(catalog.Open(), nullptr) << ::testing::PrintToString(Messages(queue));
    EXPECT_EQ(DSUpdateCatalogLocalS(queue, catalog.handle()), DBC_SUCCESS)
        << ::testing::PrintToString(Messages(queue));
    // The files are kept relative to the catalog's directory, so the moved
    // catalog names its own files, the user's table's too.
    for (const std::string& row :
         ks::test::SystemRows(queue, catalog.handle(), "SYSTABLES", {"TABLE_TYPE", "FILE_NAME"})) {
        // The prefix includes the bar and starts at the first character, so a user table's row,
        // such as "TABLE|CUST", goes to the other branch. A system table's file name must hold no
        // separator of either platform.
        if (row.starts_with("SYSTEM TABLE|")) {
            EXPECT_EQ(row.find_first_of("/\\"), std::string::npos) << row;
        } else {
            EXPECT_EQ(row, "TABLE|" + std::filesystem::path(user_file).filename().string());
        }
    }
    // The opposite direction: the load must join the stored relative name to the directory the
    // catalog was opened with. The expected path is normalized by its text alone, without asking
    // the file system.
    PDSTABLE_S loaded = DSLoadTableDefinitionLocalS(queue, catalog.handle(), nullptr, 0, "CUST",
                                                    DBC_NTS, nullptr, 0);
    ASSERT_NE(loaded, nullptr) << ::testing::PrintToString(Messages(queue));
    EXPECT_EQ(std::string(loaded->filename),
              (std::filesystem::path(moved) / std::filesystem::path(user_file).filename())
                  .lexically_normal()
                  .string());
    // No row was ever inserted, so the count is 0. Getting a count also shows that the user's file
    // can be reached under its new name.
    EXPECT_EQ(DSNumTableRowsLocalS(queue, catalog.handle(), loaded), 0);
    DSFreeTableS(queue, loaded);
    EXPECT_THAT(Messages(queue), IsEmpty());
}

// A chosen set, not every kind with every layout: D-ISAM has no Version4 case. The kind's number
// is what the tests branch on; its label only names the case.
INSTANTIATE_TEST_SUITE_P(
    Catalogs, Lifecycle,
    ::testing::Values(LifecycleCase{{"Temp", 11}, "Version3", kVersion3Tables},
                      LifecycleCase{{"Temp", 11}, "Version4", kVersion4Tables},
                      LifecycleCase{{"Temp", 11}, "Version5", {}},
                      LifecycleCase{{"DISAM", 8}, "Version3", kVersion3Tables},
                      LifecycleCase{{"DISAM", 8}, "Version5", {}},
                      LifecycleCase{{"MicroFocus", 1}, "Version3", kVersion3Tables},
                      LifecycleCase{{"MicroFocus", 1}, "Version4", kVersion4Tables},
                      LifecycleCase{{"MicroFocus", 1}, "Version5", {}}),
    ks::test::CatalogCaseName());

// Temp is left out, as these cases need files in a directory that can be moved. The prefix can be
// the same as above because the suite's name is part of the full test name.
INSTANTIATE_TEST_SUITE_P(Catalogs, Moves,
                         ::testing::Values(LifecycleCase{{"DISAM", 8}, "Version3", {}},
                                           LifecycleCase{{"DISAM", 8}, "Version5", {}},
                                           LifecycleCase{{"MicroFocus", 1}, "Version3", {}}),
                         ks::test::CatalogCaseName());

// Three ways to have no usable layout: none given, an unknown one, and a known one in the wrong
// case. The last shows that layout values are compared exactly, so "version3" is not Version3.
TEST(CatalogAttributes, WithoutALayoutNothingIsCreatedOrOpened) {
    ScopedQueue queue;
    ks::os::ScopedTempDirectory dir("kscatalog");
    for (const std::string layout : {"", ";Layout=Version2", ";Layout=version3"}) {
        const std::string attributes = "Qualifier=" + dir.path() + ";FileType=D-ISAM" + layout;
        EXPECT_EQ(DSCreateCatalogLocalS(queue, attributes.c_str(), DBC_NTS), DBC_ERROR);
        // One message is expected after each call, so nothing reported by the call before may
        // still be queued.
        EXPECT_THAT(Messages(queue),
                    ElementsAre("HY000 1 Missing layout information for system tables."));
        EXPECT_EQ(DSOpenCatalogLocalS(queue, attributes.c_str(), DBC_NTS), nullptr);
        EXPECT_THAT(Messages(queue),
                    ElementsAre("HY000 1 Missing layout information for system tables."));
    }
    // The refused creates must not have left any file, not even a partly made set.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Parses attribute strings without creating a catalog, then checks the parsed fields and the open
// attributes that SetMode builds from them.
TEST(CatalogAttributes, AreReadAsWritten) {
    ScopedQueue queue;
    struct Case {
        std::string attributes;
        int filetype, dataformat, layout, is_protected, nullable;
        std::string mode;  // open attributes of a system table for "Select"
    };
    // The first row shows the defaults: file type 0, data format 1, nullable 2. Values can depend
    // on case: "Nulls" gives 1 but "nulls" stays at 2, and Protected=yes gives 0 where Yes, or the
    // bare word, gives 1. A second layout further on does not replace the first. CheckReclen is
    // expected for types 4 and 8, and Variables and Environment are passed on.
    const Case cases[] = {
        {"Layout=Version3", 0, 1, 3, 0, 2, "Mode=Select"},
        {"Layout=Version3;FileType=mbp 1K;Variables={A=1};Environment=E", 4, 1, 3, 0, 2,
         "Mode=Select;CheckReclen=Yes;Variables={A=1};Environment=E"},
        {"Layout=Version4;FileType=micro focus;DataFormat=mbp COBOL;Nullable=NoNulls", 0, 2, 4, 0,
         0, "Mode=Select"},
        {"Layout=Version3;DataFormat=CA-Realia COBOL;Nullable=nulls;Protected", 0, 3, 3, 1, 2,
         "Mode=Select"},
        {"Layout=Version3;Protected=yes;layout=Version5;FileType=D-ISAM", 8, 1, 3, 0, 2,
         "Mode=Select;CheckReclen=Yes"},
        {"Layout=Version3;Protected=Yes;Nullable=Nulls", 0, 1, 3, 1, 1, "Mode=Select"},
    };
    for (const Case& c : cases) {
        auto catalog = ks::catalog::GetCatalogData(queue, c.attributes.c_str(), DBC_NTS, false);
        ASSERT_NE(catalog, nullptr) << c.attributes;
        EXPECT_EQ(catalog->filetype, c.filetype) << c.attributes;
        EXPECT_EQ(catalog->dataformat, c.dataformat) << c.attributes;
        EXPECT_EQ(catalog->layout, c.layout) << c.attributes;
        EXPECT_EQ(catalog->is_protected, c.is_protected) << c.attributes;
        EXPECT_EQ(catalog->nullable, c.nullable) << c.attributes;
        EXPECT_EQ(ks::catalog::SetMode(*catalog, "Select"), c.mode) << c.attributes;
    }
    EXPECT_THAT(Messages(queue), IsEmpty());
}

// The definition comes from the attributes alone; the test creates no catalog in /cat. The file's
// name is the table's cut to eight characters, so SYSINDEXES lies in SYSINDEX.dat.
TEST(CatalogAttributes, OneSystemTableIsLookedUpByName) {
    ScopedQueue queue;
    const char* attributes = "Qualifier=/cat;Layout=Version3;FileType=D-ISAM";
    PDSTABLE_S table =
        DSGetSysTableDefinitionLocalS(queue, attributes, DBC_NTS, "SYSINDEXES", DBC_NTS);
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->name, "SYSINDEXES");
    // Under Windows "/cat" lies on the current drive, and the catalog keeps
    // its drive.
    EXPECT_EQ(std::string(table->filename),
              (std::filesystem::absolute("/cat") / "SYSINDEX.dat").string());
    DSFreeTableS(queue, table);
    // An unknown name gives null and no message, so a caller has to test the pointer, not the
    // queue.
    EXPECT_EQ(DSGetSysTableDefinitionLocalS(queue, attributes, DBC_NTS, "SYSUSERX", DBC_NTS),
              nullptr);
    EXPECT_THAT(Messages(queue), IsEmpty());
}

// A layout script is taken as written when the catalog is created, so two tables are enough there.
// The open is where the required system tables are checked, and it names the one it misses.
TEST(CatalogAttributes, AScriptWithoutSysindexesOpensNothing) {
    ScopedQueue queue;
    ks::os::ScopedTempDirectory dir("kscatalog");
    const std::string layout = dir.File("layout.sql");
    ASSERT_TRUE(ks::test::WriteFileBytes(
        layout,
        "CREATE TABLE SYSTABLES (TABLE_NAME CHAR(32), TABLE_TYPE CHAR(12), FILE_NAME CHAR(100),"
        " PRIMARY KEY (TABLE_NAME));\n"
        "CREATE TABLE SYSCOLUMNS (TABLE_NAME CHAR(32), COLUMN_NAME CHAR(32),"
        " SEQ_IN_TABLE SMALLINT, PRIMARY KEY (TABLE_NAME, SEQ_IN_TABLE))\n"));
    const std::string attributes =
        "Qualifier=" + dir.path() + ";FileType=D-ISAM;LayoutFile=" + layout;
    ASSERT_EQ(DSCreateCatalogLocalS(queue, attributes.c_str(), DBC_NTS), DBC_SUCCESS)
        << ::testing::PrintToString(Messages(queue));
    EXPECT_EQ(DSOpenCatalogLocalS(queue, attributes.c_str(), DBC_NTS), nullptr);
    EXPECT_THAT(Messages(queue), ElementsAre("HY000 1 Missing system table: SYSINDEXES"));
    // A catalog that cannot be opened can still be dropped, as the drop takes the same attributes
    // as the create.
    EXPECT_EQ(DSDropCatalogLocalS(queue, attributes.c_str(), DBC_NTS), DBC_SUCCESS);
}

}  // namespace

namespace {

// An open catalog must not depend on the queue it was opened with: that queue is destroyed while
// the catalog is still open, and the close and the drop report to a new one.
TEST(CatalogQueues, ACatalogOpenedWithOneQueueClosesWithAnother) {
    ks::os::ScopedTempDirectory dir("kscatalog");
    const std::string attributes = "Qualifier=" + dir.path() + ";FileType=Temp;Layout=Version3";
    DBCHANDLE opening = DBCCreateMsgQueueS(nullptr);
    ASSERT_EQ(DSCreateCatalogLocalS(opening, attributes.c_str(), DBC_NTS), DBC_SUCCESS);
    DBCHANDLE catalog = DSOpenCatalogLocalS(opening, attributes.c_str(), DBC_NTS);
    DBCDestroyMsgQueueS(opening);
    ASSERT_NE(catalog, nullptr);
    ScopedQueue closing;
    EXPECT_EQ(DSCloseCatalogLocalS(closing, catalog), DBC_SUCCESS);
    EXPECT_EQ(DSDropCatalogLocalS(closing, attributes.c_str(), DBC_NTS), DBC_SUCCESS);
    EXPECT_THAT(Messages(closing), IsEmpty());
}

}  // namespace
