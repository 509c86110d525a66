// What a client's names and attributes cannot do: switch off the privileges
// of a protected catalog, or lead a table's file out of the catalog's
// directory.
#include <gmock/gmock.h>

#include <filesystem>
#include <string>

#include "tests/catalog/catalog_fixture.h"
#include "tests/datasrc/field_cases.h"

namespace {

using ks::test::Catalog;
using ks::test::CatalogCase;
using ks::test::Messages;
using ks::test::ScopedQueue;
using ks::test::SqlTable;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Creates and opens local catalogs and checks which calls they refuse, for each combination of
// file type and layout listed at the end. SetUp prepares a fresh Catalog, and a test then calls
// Create and Open before it uses the handle. Messages are collected in the shared queue; reading
// them through Messages also empties it, so each check sees just what came since the last one.
// Grant and Verify write and test privileges, while the later tests cover table files, schemas and
// reorganising.
class Access : public ::testing::TestWithParam<ks::test::CatalogCase> {
  protected:
    void SetUp() override {
        catalog = std::make_unique<Catalog>(queue, GetParam().kind, GetParam().layout);
    }
    int Verify(const char* table, const char* grantee, const char* mode) {
        return DSVerifyTableModeLocalS(queue, catalog->handle(), "", DBC_NTS, table, DBC_NTS,
                                       grantee, DBC_NTS, mode, DBC_NTS);
    }
    // Grants through the SYSPRIVILEGES table itself.
    void Grant(const char* table, const char* grantee, const char* privilege) {
        // The privileges are reached like any other table, by loading their definition and
        // inserting a row, so the catalog must be open already.
        PDSTABLE_S privileges = DSLoadTableDefinitionLocalS(queue, catalog->handle(), nullptr, 0,
                                                            "SYSPRIVILEGES", DBC_NTS, nullptr, 0);
        ASSERT_NE(privileges, nullptr) << ::testing::PrintToString(Messages(queue));
        DBCHANDLE handle = DSOpenTableS(queue, privileges, "Mode=Insert", DBC_NTS);
        ASSERT_NE(handle, nullptr);
        // Comes before the puts: the loop fills three columns, and any other column keeps what
        // this call gives it.
        DSSetRowS(queue, handle, 4, ' ');
        for (auto [column, text] : {std::pair{"TABLE_NAME", table}, std::pair{"GRANTEE", grantee},
                                    std::pair{"PRIVILEGE", privilege}}) {
            DBCVALUE value = ks::test::TextValue(text);
            // The column number is looked up by name, so the helper does not depend on the order
            // of the columns in a layout.
            DSPutDataS(queue, handle,
                       DSGetColumnByNameS(queue, privileges, column, DBC_NTS)->sequence, &value, 1);
        }
        EXPECT_EQ(DSInsertS(queue, handle), DBC_SUCCESS);
        // The handle was opened on this definition, so it is closed before the definition is
        // freed.
        DSCloseTableS(queue, handle);
        DSFreeTableS(queue, privileges);
    }
    bool HasPrivilegeFile() const {
        for (const auto& entry : std::filesystem::directory_iterator(catalog->qualifier())) {
            if (entry.path().filename().string().starts_with("SYSPRIV")) {
                return true;
            }
        }
        return false;
    }

    // Declared before catalog, which is built with it, so the queue is destroyed after the
    // catalog.
    ScopedQueue queue;
    std::unique_ptr<Catalog> catalog;
};

TEST_P(Access, AProtectedCatalogStaysProtectedWhateverTheClientSays) {
    ASSERT_EQ(catalog->Create(";Protected"), DBC_SUCCESS)
        << ::testing::PrintToString(Messages(queue));
    ASSERT_NE(catalog->Open(";Protected"), nullptr);
    Grant("ORDERS", "ALICE", "SELECT");
    // Each way of reopening must give the same answers, which shows that protection comes from the
    // catalog and not from the attributes of the open. Only the granted combination of ORDERS,
    // ALICE and Select yields 1; another mode, another user or another table yields 0.
    for (const std::string off : {";Protected=No", "", ";Protected=yes"}) {
        ASSERT_NE(catalog->Open(off), nullptr) << off;
        EXPECT_EQ(Verify("ORDERS", "ALICE", "Select"), 1) << off;
        EXPECT_EQ(Verify("ORDERS", "ALICE", "Update"), 0) << off;
        EXPECT_EQ(Verify("ORDERS", "BOB", "Select"), 0) << off;
        EXPECT_EQ(Verify("ORDERS", "ALICE", "Execute"), 0) << off;
        EXPECT_EQ(Verify("CUSTOMERS", "ALICE", "Select"), 0) << off;
    }
    // A privilege that is not held is an ordinary answer of 0 and leaves no message behind.
    EXPECT_THAT(Messages(queue), IsEmpty());
}

TEST_P(Access, AnUnprotectedCatalogAllowsEverythingAndHasNoPrivileges) {
    // The lower-case "yes" does not switch protection on, so this catalog is created without it.
    // The "Yes" in the open further down does count as a request for protection.
    ASSERT_EQ(catalog->Create(";Protected=yes"), DBC_SUCCESS);
    ASSERT_NE(catalog->Open(), nullptr);
    if (GetParam().kind.type != 11) {
        EXPECT_FALSE(HasPrivilegeFile());
    }
    EXPECT_EQ(Verify("ORDERS", "BOB", "Delete"), 1);
    EXPECT_EQ(Verify("ORDERS", "BOB", "Execute"), 1);
    // Asking for protection that the catalog does not have opens nothing.
    catalog->Close();
    EXPECT_EQ(catalog->Open(";Protected=Yes"), nullptr);
    EXPECT_THAT(Messages(queue), ::testing::Not(IsEmpty()));
}

TEST_P(Access, TableFilesStayInTheCatalogsDirectory) {
    ASSERT_EQ(catalog->Create(), DBC_SUCCESS);
    ASSERT_NE(catalog->Open(), nullptr);
    const std::string inside = catalog->qualifier() + "/";
    const int type = GetParam().kind.type;

    // A table name makes a file name in the directory.
    SqlTable named(queue, "CREATE TABLE \"../../x y\" (A CHAR(2), PRIMARY KEY (A))", type);
    ASSERT_NE(named.get(), nullptr);
    EXPECT_EQ(DSCreateTableFileLocalS(queue, catalog->handle(), named.get()), DBC_SUCCESS);
    // The slashes and dots of the table name must not survive as path parts: the file's parent is
    // the catalog's directory itself.
    EXPECT_EQ(std::filesystem::path(named->filename).parent_path(), catalog->qualifier())
        << named->filename;
    EXPECT_EQ(DSCreateTableDefinitionLocalS(queue, catalog->handle(), named.get(), nullptr, 0),
              DBC_SUCCESS);
    EXPECT_EQ(DSDropTableFileLocalS(queue, catalog->handle(), named.get()), DBC_SUCCESS);

    // A relative file name lies in the directory.
    SqlTable relative(queue, "CREATE TABLE R (A CHAR(2), FILENAME 'r.dat')", type);
    EXPECT_EQ(DSCreateTableFileLocalS(queue, catalog->handle(), relative.get()), DBC_SUCCESS);
    // Creating the file also rewrites filename in the definition, from the relative "r.dat" to the
    // full path.
    EXPECT_EQ(std::string(relative->filename), catalog->File("r.dat"));
    EXPECT_THAT(Messages(queue), IsEmpty());

    // Names that lead elsewhere are refused, and the file there is left alone.
    ks::os::ScopedTempDirectory elsewhere("ksoutside");
    const std::string victim = elsewhere.File("victim.dat");
    ASSERT_TRUE(ks::test::WriteFileBytes(victim, "keep me"));
    // The names climb out in different ways: a plain "..", an absolute path, an absolute path that
    // begins with the catalog's directory and then leaves it, and a relative one where the first
    // ".." only cancels "a" and the second leads out. The third would pass a mere comparison of
    // the path's beginning.
    for (const std::string& name :
         {std::string("../victim.dat"), victim, inside + "../x.dat", std::string("a/../../b")}) {
        ks::test::TableDef table(queue, {{"A", 0, 2}}, "Organization=Sequential;MaxRecLen=2", "T",
                                 type, name);
        const std::string refused =
            "HY000 1 The file name leaves the directory of the catalog: " + name;
        // Creating, dropping, defining and counting each have to refuse the name by themselves.
        // The queue is emptied after each call, so one message per call shows that none relies on
        // an earlier refusal.
        EXPECT_EQ(DSCreateTableFileLocalS(queue, catalog->handle(), table.get()), DBC_ERROR);
        EXPECT_THAT(Messages(queue), ElementsAre(refused));
        EXPECT_EQ(DSDropTableFileLocalS(queue, catalog->handle(), table.get()), DBC_ERROR);
        EXPECT_THAT(Messages(queue), ElementsAre(refused));
        EXPECT_EQ(DSCreateTableDefinitionLocalS(queue, catalog->handle(), table.get(), nullptr, 0),
                  DBC_ERROR);
        EXPECT_THAT(Messages(queue), ElementsAre(refused));
        // The count has no separate error value here: 0 could also mean an empty table, so the
        // message is what tells a refusal.
        EXPECT_EQ(DSNumTableRowsLocalS(queue, catalog->handle(), table.get()), 0);
        EXPECT_THAT(Messages(queue), ElementsAre(refused));
    }
    // The absolute name pointed straight at this file, so a create or a drop that got through
    // would have changed or removed it.
    EXPECT_EQ(ks::test::ReadFileBytes(victim), "keep me");
    // No refused definition may have been stored either, so T cannot be loaded.
    EXPECT_EQ(
        DSLoadTableDefinitionLocalS(queue, catalog->handle(), nullptr, 0, "T", DBC_NTS, nullptr, 0),
        nullptr);
    DBCFreeMsgsS(queue);
}

TEST_P(Access, SchemasNameTheirTablesFiles) {
    ASSERT_EQ(catalog->Create(), DBC_SUCCESS);
    ASSERT_NE(catalog->Open(), nullptr);
    // Loaded schema records are allocated from this heap, so they stay usable until it is
    // destroyed, which both ways out of the test do.
    KSHEAP heap = ks_hpcreate(512);
    // The id starts at 0 and is filled in by the create call, as the comparison with the loaded
    // record shows.
    DS_SCHEMA_S sales{const_cast<char*>("SALES"), const_cast<char*>("ALICE"), 0};
    // Only the Version5 layout has schemas. In the other one both the create and the load must
    // fail with the same message, and the rest of the test does not apply.
    if (std::string(GetParam().layout) != "Version5") {
        EXPECT_EQ(DSCreateSchemaLocalS(queue, catalog->handle(), &sales), DBC_ERROR);
        EXPECT_EQ(DSLoadSchemaLocalS(queue, catalog->handle(), heap, "SALES", DBC_NTS), nullptr);
        EXPECT_THAT(Messages(queue), ElementsAre("HY000 1 The catalog does not support schemata",
                                                 "HY000 1 The catalog does not support schemata"));
        ks_hpdestroy(heap);
        return;
    }
    ASSERT_EQ(DSCreateSchemaLocalS(queue, catalog->handle(), &sales), DBC_SUCCESS);
    PDS_SCHEMA_S loaded = DSLoadSchemaLocalS(queue, catalog->handle(), heap, "SALES", DBC_NTS);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->schema_id, sales.schema_id);
    EXPECT_STREQ(loaded->schema_owner, "ALICE");
    // A name that is taken ends with the insert's failure.
    const std::int32_t first = sales.schema_id;
    EXPECT_EQ(DSCreateSchemaLocalS(queue, catalog->handle(), &sales), DBC_ERROR);
    EXPECT_THAT(Messages(queue), ::testing::SizeIs(1));
    loaded = DSLoadSchemaLocalS(queue, catalog->handle(), heap, "SALES", DBC_NTS);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->schema_id, first);

    SqlTable orders(queue, "CREATE TABLE \"MY ORDERS\" (A CHAR(2), PRIMARY KEY (A))",
                    GetParam().kind.type);
    // Allocated from the table's own heap, so that the string lives as long as the definition that
    // points to it.
    orders->schema = DBCStrAllocS(queue, orders->heap, "SALES", DBC_NTS);
    ASSERT_EQ(DSCreateTableFileLocalS(queue, catalog->handle(), orders.get()), DBC_SUCCESS);
    char prefix[16];
    // The id is written as eight hexadecimal digits, padded with zeros. An id of 26 gives
    // "0000001A_", and with the blank of the table name turned into an underscore the file name
    // ends in "0000001A_MY_ORDERS".
    std::snprintf(prefix, sizeof prefix, "%.8lX_", static_cast<unsigned long>(first));
    EXPECT_TRUE(std::string(orders->filename).ends_with(std::string(prefix) + "MY_ORDERS"))
        << orders->filename;
    ASSERT_EQ(DSCreateTableDefinitionLocalS(queue, catalog->handle(), orders.get(), nullptr, 0),
              DBC_SUCCESS);
    PDSTABLE_S table = DSLoadTableDefinitionLocalS(queue, catalog->handle(), "SALES", DBC_NTS,
                                                   "MY ORDERS", DBC_NTS, nullptr, 0);
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->schema, "SALES");
    EXPECT_STREQ(table->filename, orders->filename);
    DSFreeTableS(queue, table);
    // Without the schema the same name finds nothing: the definition belongs to SALES alone.
    EXPECT_EQ(DSLoadTableDefinitionLocalS(queue, catalog->handle(), nullptr, 0, "MY ORDERS",
                                          DBC_NTS, nullptr, 0),
              nullptr);
    DBCFreeMsgsS(queue);

    // Only the schema name changes, while the table and its file stay as they were, so the refusal
    // can come from nothing but the lookup of the schema.
    orders->schema = DBCStrAllocS(queue, orders->heap, "NOPE", DBC_NTS);
    EXPECT_EQ(DSCreateTableDefinitionLocalS(queue, catalog->handle(), orders.get(), nullptr, 0),
              DBC_ERROR);
    EXPECT_THAT(Messages(queue), ElementsAre("HY000 1 Undefined schema  NOPE"));

    // The drop succeeds although the definition of MY ORDERS is still stored under this schema.
    EXPECT_EQ(DSDropSchemaLocalS(queue, catalog->handle(), &sales), DBC_SUCCESS);
    EXPECT_EQ(DSLoadSchemaLocalS(queue, catalog->handle(), heap, "SALES", DBC_NTS), nullptr);
    // A schema that does not exist is reported as DBC_NO_DATA without a message, unlike the layout
    // without schemas, where the load leaves one.
    EXPECT_EQ(DBCGetMsgCodeS(queue), DBC_NO_DATA);
    EXPECT_THAT(Messages(queue), IsEmpty());
    ks_hpdestroy(heap);
}

TEST_P(Access, ReorganisingTakesTheKeysOfTheDataFile) {
    if (GetParam().kind.type == 11) {
        GTEST_SKIP() << "temporary files describe nothing of themselves";
    }
    ASSERT_EQ(catalog->Create(), DBC_SUCCESS);
    ASSERT_NE(catalog->Open(), nullptr);
    const int type = GetParam().kind.type;
    // The data file is created with two keys, while the definition stored for it below knows only
    // the primary key. Reorganising has to notice the difference.
    SqlTable file(queue, "CREATE TABLE T (A CHAR(4), B CHAR(6), PRIMARY KEY (A), DUPLICATE (B))",
                  type);
    SqlTable stale(queue, "CREATE TABLE T (A CHAR(4), B CHAR(6), PRIMARY KEY (A))", type);
    ASSERT_EQ(DSCreateTableFileLocalS(queue, catalog->handle(), file.get()), DBC_SUCCESS);
    // Only the pointer is copied, so both definitions name the same file. file is declared first
    // and therefore outlives stale.
    stale->filename = file->filename;
    ASSERT_EQ(DSCreateTableDefinitionLocalS(queue, catalog->handle(), stale.get(), nullptr, 0),
              DBC_SUCCESS);
    ASSERT_EQ(DSReorgTableDefinitionsLocalS(queue, catalog->handle()), DBC_SUCCESS)
        << ::testing::PrintToString(Messages(queue));
    // Loaded anew, because the reorganising changes the stored definition and not the structs held
    // here.
    PDSTABLE_S table =
        DSLoadTableDefinitionLocalS(queue, catalog->handle(), nullptr, 0, "T", DBC_NTS, nullptr, 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->keys, 2);
    // Keys and their components are counted from 1, so this is the first column of the second key,
    // the duplicate key on B that the stored definition lacked.
    EXPECT_EQ(ks::test::ColumnNames(DSComponentAt(DSKeyAt(table, 2), 1)), "B");
    DSFreeTableS(queue, table);
    EXPECT_THAT(Messages(queue), IsEmpty());
}

// Four combinations run each test. Type 11 takes the branches for temporary files, which leave out
// the privilege file check and skip the reorganising test, and Version5 is the one that runs the
// schema test in full.
INSTANTIATE_TEST_SUITE_P(Catalogs, Access,
                         ::testing::Values(CatalogCase{{"Temp", 11}, "Version3"},
                                           CatalogCase{{"Temp", 11}, "Version5"},
                                           CatalogCase{{"DISAM", 8}, "Version3"},
                                           CatalogCase{{"DISAM", 8}, "Version5"}),
                         ks::test::CatalogCaseName());

}  // namespace
