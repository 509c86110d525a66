// CREATE TABLE and DROP TABLE on every local file type: the file, the
// definition and the creator's privileges come and go together.
#include <gmock/gmock.h>

#include <string>

#include "tests/ddl/ddl_fixture.h"

namespace {

using ks::test::DdlCatalog;
using ks::test::Messages;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// An empty subclass gives these tests their own suite name, so the instantiation at the end of the
// anonymous namespace applies to them alone.
class Ddl : public ks::test::DdlTest {};

// One CREATE TABLE statement with what its stored definition must show. The statement has to start
// with "CREATE TABLE " and a name of three letters, because the test cuts the name out by
// position.
struct Shape {
    const char* sql;
    const char* organization;
    const char* keys;  // the keys of the loaded definition: "U" or "D" per key
};

// Takes each shape through a full life: create, load the definition, insert, read, drop. The
// shapes share one catalog, so a shape that left something behind could disturb the later ones.
TEST_P(Ddl, CreatedTablesCanBeWrittenAndReadAndDropped) {
    Make();
    const Shape shapes[] = {
        {"CREATE TABLE SEQ (A CHAR(10), B INTEGER)", "Sequential", ""},
        {"CREATE TABLE IDX (A CHAR(10) PRIMARY KEY, B INTEGER)", "Indexed", "U"},
        {"CREATE TABLE DUP (A CHAR(10), B INTEGER, DUPLICATE (B))", "Indexed", "D"},
        {"CREATE TABLE TWO (A CHAR(10), B CHAR(4), PRIMARY KEY (A), UNIQUE (B))", "Indexed", "UU"},
    };
    for (const Shape& shape : shapes) {
        // "CREATE TABLE " is 13 characters long, so the three characters from index 13 are the
        // name: "CREATE TABLE SEQ (" gives "SEQ". A longer name would be cut short here.
        const std::string name = std::string(shape.sql).substr(13, 3);
        // GnuCOBOL keeps a file's first key unique: a first key with
        // duplicates is refused there, and leaves no table.
        if (GetParam().kind.type == 1 && shape.keys[0] == 'D') {
            EXPECT_THAT(catalog->Run(shape.sql),
                        ElementsAre(HasSubstr("the first key of this file type is its record key")));
            EXPECT_FALSE(catalog->Defines(name.c_str())) << name;
            continue;
        }
        EXPECT_THAT(catalog->Run(shape.sql), IsEmpty()) << shape.sql;
        // The definition is loaded through the library and belongs to this test until
        // DSFreeTableS. The checks in between are EXPECTs, which do not return, so the free is
        // reached even when one fails; only the null check leaves early, with nothing to free.
        PDSTABLE_S table = DSLoadTableDefinitionS(queue.get(), catalog->handle(), nullptr, 0,
                                                  name.c_str(), DBC_NTS, nullptr, 0);
        ASSERT_NE(table, nullptr) << name;
        std::string keys;
        // Keys are numbered from 1. TWO has two unique keys and yields "UU"; SEQ has none, so the
        // loop does not run and the string stays empty.
        for (int k = 1; k <= table->keys; ++k) {
            keys += DSKeyAt(table, k)->nonunique != 0 ? "D" : "U";
        }
        EXPECT_EQ(keys, shape.keys) << name;
        // The attributes may be null, and a null pointer must not reach the string matcher; an
        // empty text fails the check with a readable message instead.
        EXPECT_THAT(table->attributes != nullptr ? table->attributes : "",
                    HasSubstr(std::string("Organization=") + shape.organization))
            << name;
        DSFreeTableS(queue.get(), table);

        catalog->Insert(name.c_str(), {{"A", ks::test::TextValue("first")}});
        EXPECT_THAT(catalog->Rows(name.c_str()), ElementsAre("first")) << name;
        EXPECT_THAT(catalog->Run("DROP TABLE " + name), IsEmpty()) << name;
        EXPECT_FALSE(catalog->Defines(name.c_str())) << name;
    }
    // The same names can be used again: nothing of them was left.
    EXPECT_THAT(catalog->Run(shapes[1].sql), IsEmpty());
    // The first IDX held the row "first". No rows here means the new table does not find the old
    // record.
    EXPECT_THAT(catalog->Rows("IDX"), IsEmpty());
}

// ON EXISTING FILE describes a file that is there as it is: its records
// stay, and a key the description leaves out is taken from the file; a
// description the file does not fit is refused and leaves no table.
TEST_P(Ddl, AFileThatIsThereIsDescribedAsItIs) {
    if (GetParam().kind.type == 11) {
        GTEST_SKIP() << "temporary files describe nothing of themselves";
    }
    Make();
    // This statement makes kept.dat with two unique keys, on A and on B, which the cases below are
    // measured against.
    ASSERT_THAT(catalog->Run("CREATE TABLE MADE (A CHAR(8), B CHAR(4), PRIMARY KEY (A), "
                             "UNIQUE (B), FILENAME 'kept.dat')"),
                IsEmpty());
    catalog->Insert("MADE", {{"A", ks::test::TextValue("precious")}});
    // Only the definition goes; the file and its record stay, as the KEPT case shows by reading
    // "precious" from it.
    catalog->DropDefinition("MADE");
    struct Case {
        const char* name;
        const char* elements;
        const char* refusal;  // null: described
    };
    // KEPT comes last on purpose of the order: its row then also shows that the three refused
    // statements left the file as it was. SHORT omits B and so has a shorter record; OTHERKEY asks
    // for a key on A and B together, while the file has them only separately.
    const Case cases[] = {
        {"SHORT", "A CHAR(8), PRIMARY KEY (A), FILENAME 'kept.dat'",
         "The record length of the file differs from the table's"},
        {"OTHERKEY", "A CHAR(8), B CHAR(4), PRIMARY KEY (A), UNIQUE (A, B), FILENAME 'kept.dat'",
         "a key the file does not have"},
        {"GONE", "A CHAR(8), B CHAR(4), PRIMARY KEY (A), FILENAME 'gone.dat'",
         "The file to describe is not there"},
        {"KEPT", "A CHAR(8), B CHAR(4), PRIMARY KEY (A), FILENAME 'kept.dat'", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> messages = catalog->Run(
            std::string("CREATE TABLE ") + c.name + " (" + c.elements + ") ON EXISTING FILE");
        if (c.refusal != nullptr) {
            EXPECT_THAT(messages, ElementsAre(HasSubstr(c.refusal)));
            EXPECT_FALSE(catalog->Defines(c.name));
            continue;
        }
        EXPECT_THAT(messages, IsEmpty());
        EXPECT_THAT(catalog->Rows(c.name), ElementsAre("precious"));
        PDSTABLE_S table = DSLoadTableDefinitionS(queue.get(), catalog->handle(), nullptr, 0,
                                                  c.name, DBC_NTS, nullptr, 0);
        ASSERT_NE(table, nullptr);
        // The description names only the key on A. The count of 2 comes from the unique key on B,
        // which is read from the file.
        EXPECT_EQ(table->keys, 2);
        DSFreeTableS(queue.get(), table);
    }
}

TEST_P(Ddl, TheCreatorHoldsEveryPrivilegeUntilTheTableIsDropped) {
    MakeProtected();
    EXPECT_THAT(catalog->Run("CREATE TABLE ORDERS (NO INTEGER PRIMARY KEY, NOTE CHAR(20))"),
                IsEmpty());
    EXPECT_THAT(catalog->Run("CREATE TABLE ITEMS (NO INTEGER)"), IsEmpty());
    // Two tables with four privileges each make eight rows. A row holds the table, grantor and
    // grantee (both ALICE here), the privilege and whether it can be granted on.
    EXPECT_THAT(
        catalog->Privileges(),
        UnorderedElementsAre("ORDERS|ALICE|ALICE|DELETE|YES", "ORDERS|ALICE|ALICE|INSERT|YES",
                             "ORDERS|ALICE|ALICE|SELECT|YES", "ORDERS|ALICE|ALICE|UPDATE|YES",
                             "ITEMS|ALICE|ALICE|DELETE|YES", "ITEMS|ALICE|ALICE|INSERT|YES",
                             "ITEMS|ALICE|ALICE|SELECT|YES", "ITEMS|ALICE|ALICE|UPDATE|YES"));
    // The privilege is asked for as "Update" while the row holds "UPDATE", so the answer 1 also
    // shows that case does not matter here.
    EXPECT_EQ(DSVerifyTableModeS(queue.get(), catalog->handle(), "", DBC_NTS, "ORDERS", DBC_NTS,
                                 "ALICE", DBC_NTS, "Update", DBC_NTS),
              1);
    EXPECT_THAT(catalog->Run("DROP TABLE ORDERS"), IsEmpty());
    EXPECT_THAT(catalog->Privileges(),
                ElementsAre("ITEMS|ALICE|ALICE|DELETE|YES", "ITEMS|ALICE|ALICE|INSERT|YES",
                            "ITEMS|ALICE|ALICE|SELECT|YES", "ITEMS|ALICE|ALICE|UPDATE|YES"));
}

TEST_P(Ddl, DroppingAnUnknownTableChangesNothing) {
    MakeProtected();
    EXPECT_THAT(catalog->Run("CREATE TABLE KEEP (A CHAR(2))"), IsEmpty());
    // A copy taken before the failing DROP, so that the comparison at the end covers the complete
    // list and not just the rows of KEEP.
    const auto privileges = catalog->Privileges();
    EXPECT_THAT(catalog->Run("DROP TABLE NOPE"), ElementsAre("42S02 0 Table not found  NOPE"));
    EXPECT_TRUE(catalog->Defines("KEEP"));
    EXPECT_EQ(catalog->Privileges(), privileges);
}

TEST_P(Ddl, ACatalogQualifierNamesACatalogOfTheStatementsVariables) {
    Make();
    DdlCatalog other(queue.get(), GetParam().kind, GetParam().layout);
    ASSERT_TRUE(other.Make()) << ::testing::PrintToString(Messages(queue.get()));
    // The inner braces hold the other catalog's whole attribute string together as the value of
    // OTHER. In OTHER..T the part between the two dots is left empty.
    const std::string variables = "Variables={OTHER={" + other.files().Attributes() + "}}";
    EXPECT_THAT(catalog->Run("CREATE TABLE OTHER..T (A CHAR(2))", "ALICE", variables), IsEmpty());
    // Both catalogs are checked, since a qualifier that was ignored would also run without a
    // message but make the table in the connection's own catalog.
    EXPECT_TRUE(other.Defines("T"));
    EXPECT_FALSE(catalog->Defines("T"));
    EXPECT_THAT(catalog->Run("DROP TABLE OTHER..T", "ALICE", variables), IsEmpty());
    EXPECT_FALSE(other.Defines("T"));
    // A variable the statement does not have names no catalog: the process
    // environment is not asked.
    EXPECT_THAT(catalog->Run("CREATE TABLE NOWHERE..T (A CHAR(2))"),
                ElementsAre("42000 -1 Catalog not found  NOWHERE"));
    EXPECT_FALSE(catalog->Defines("T"));
}

INSTANTIATE_TEST_SUITE_P(Catalogs, Ddl, ::testing::ValuesIn(ks::test::kDdlCases),
                         ks::test::CatalogCaseName());

}  // namespace
