// The Select page's lists and moves, and the Output page's attributes, on
// a repository of each store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/schema/wizard/outputsettings.h"
#include "generator/schema/wizard/selection.h"
#include "tests/defwiz/wizard_fixture.h"

namespace {

using ks::defwiz::ListedTable;
using ks::test::defwiz::WizardTest;
using ks::test::repostore::QueueText;
using Tables = std::vector<ListedTable>;

std::string Shown(const Tables& tables) {
    std::string text;
    for (const ListedTable& t : tables) {
        text += (t.schema.empty() ? "<none>" : t.schema) + "." + t.table + " ";
    }
    return text;
}

class SelectionTest : public WizardTest {
  protected:
    Tables Available() { return ks::defwiz::AvailableTables(queue_, repository_); }
    Tables Selected() { return ks::defwiz::SelectedTables(queue_, repository_); }
};

// Each usage shows the schema the table is generated under: none, the
// default schema, or its own; a blank schema is no schema.
TEST_P(SelectionTest, AvailableTablesShowTheSchemaTheyAreGeneratedUnder) {
    SetAttribute("DefaultSchemaName", "shop");
    AddFile("A-FILE", "NONE", "ignored", "ALPHA");
    AddFile("B-FILE", "DEFAULT", "ignored", "BETA");
    AddFile("C-FILE", "", "own", "GAMMA");
    AddFile("D-FILE", "", " ", "DELTA");
    EXPECT_EQ(Shown(Available()), "<none>.DELTA <none>.ALPHA shop.BETA own.GAMMA ");
    EXPECT_EQ(Shown(Selected()), "");
    EXPECT_EQ(QueueText(queue_), "");
}

// A table without a schema moves to the selection with an empty schema and
// leaves the available list; back again, it returns.
TEST_P(SelectionTest, TablesWithoutSchemaMoveBothWays) {
    SetAttribute("DefaultSchemaName", "shop");
    AddFile("A-FILE", "NONE", "", "ALPHA");
    AddFile("B-FILE", "DEFAULT", "", "BETA");
    AddFile("D-FILE", "", " ", "DELTA");
    for (const ListedTable& table : Available()) {
        ASSERT_EQ(ks::defwiz::SelectTable(queue_, repository_, table), DBC_SUCCESS)
            << QueueText(queue_);
    }
    EXPECT_EQ(Shown(Available()), "");
    EXPECT_EQ(Shown(Selected()), "<none>.ALPHA <none>.DELTA shop.BETA ");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_SELECTED_TABLES\" WHERE \"SCHEMA_NAME\" = ' ' OR "
                    "\"SCHEMA_NAME\" IS NULL"),
              "2");
    ASSERT_EQ(ks::defwiz::DeselectTable(queue_, repository_, {"", "ALPHA"}), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(Shown(Available()), "<none>.ALPHA ");
    EXPECT_EQ(Shown(Selected()), "<none>.DELTA shop.BETA ");
}

// ">>" replaces the selection by one row per distinct table.
TEST_P(SelectionTest, SelectEveryTableReplacesTheSelection) {
    Import(ks::test::import::FixturePath("cust.cbl"));
    AddFile("A-FILE", "NONE", "", "CUST_REC");
    AddFile("B-FILE", "", "own", "GAMMA");
    ASSERT_EQ(ks::defwiz::SelectTable(queue_, repository_, {"old", "GONE"}), DBC_SUCCESS);
    ASSERT_EQ(ks::defwiz::SelectEveryTable(queue_, repository_), DBC_SUCCESS) << QueueText(queue_);
    EXPECT_EQ(Shown(Selected()), "<none>.CUST_REC own.GAMMA ");
    EXPECT_EQ(Shown(Available()), "");
    EXPECT_EQ(QueueText(queue_), "");
}

// Absent attributes read as the page shows them; what is stored reads back
// and is what the generation run reads.
TEST_P(SelectionTest, OutputSettingsReadTheirDefaultsAndRoundTrip) {
    const ks::defwiz::OutputSettings defaults =
        ks::defwiz::ReadOutputSettings(queue_, repository_);
    EXPECT_EQ(defaults, (ks::defwiz::OutputSettings{"", false, "CreateAll.sql", "Create", false,
                                                    "DropAll.sql", "Drop"}));
    const ks::defwiz::OutputSettings chosen{"C:\\out dir", true, "c.sql", "C_", false, "d.sql", ""};
    ASSERT_EQ(ks::defwiz::StoreOutputSettings(queue_, repository_, chosen), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(ks::defwiz::ReadOutputSettings(queue_, repository_), chosen);
    EXPECT_EQ(Attribute("CreateFile"), "TABLE");
    EXPECT_EQ(Attribute("DropFile"), "ALL");
    EXPECT_EQ(Attribute("DropFileNamePrefix"), "");
}

// The target connection string is stored without its password, whatever
// the keyword's case or braces.
TEST_P(SelectionTest, TargetDatabaseIsStoredWithoutPassword) {
    struct Case {
        const char* given;
        const char* stored;
    };
    const Case cases[] = {
        {"DSN=shop;UID=sa;PWD=secret", "DSN=shop;UID=sa"},
        {"Driver={SQLite3};Password={a;b=c};Database=x.db", "Driver={SQLite3};Database=x.db"},
        {"pwd=x;DSN=y", "DSN=y"},
        {"", ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ks::defwiz::StoreTargetDatabase(queue_, repository_, c.given), DBC_SUCCESS)
            << QueueText(queue_);
        EXPECT_EQ(Attribute("TargetDatabase"), c.stored) << c.given;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, SelectionTest, ::testing::ValuesIn(ks::test::repostore::kStores),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
