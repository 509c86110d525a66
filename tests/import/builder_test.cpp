// The table-definition builder's steps seen from the repository: columns
// and their numbering, indexes from group and elementary key fields, the
// interface and its mappings, the effective table name, and builds that
// fail half-way without spoiling the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "generator/library/tlmgen.h"
#include "generator/library/workstore.h"
#include "generator/schema/defgen/defgen.h"
#include "tests/import/generation_fixture.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::test::import::FixturePath;
using ks::test::repostore::QueueText;

class BuilderTest : public ks::test::import::DefaultTargetTest {
  protected:
    // Builds the table; its messages, the queue emptied.
    std::string Build(const std::string& table, DBCRETURN expected = DBC_SUCCESS) {
        const DBCRETURN code = DefGenBuildTableDefinition(queue_, repository_, "", table.c_str());
        const std::string messages = QueueText(queue_);
        EXPECT_EQ(code, expected) << messages;
        return messages;
    }

    // Adds a field to a key of STOCK-FILE, after its others.
    void AddKeyField(int key, int sequence, const std::string& field) {
        ASSERT_EQ(
            Query("INSERT INTO \"TLM_KEY_FIELDS\" VALUES ('STOCK-FILE', " + std::to_string(key) +
                  ", " + std::to_string(sequence) + ", 'STOCK-REC', '" + field + "')"),
            "");
    }

    // Whether COLUMNS or INDEXES is still in the work data source.
    static bool WorkTablesLeft() {
        ks::test::repostore::OdbcSession work(ks::library::kWorkDataSource);
        return work.Run(R"(SELECT COUNT(*) FROM "COLUMNS")").ok() ||
               work.Run(R"(SELECT COUNT(*) FROM "INDEXES")").ok();
    }
};

// A group key field gives the columns inside its bytes in field order (not
// its FILLER nor an unnamed item); a column reached twice within one key is listed once; a key
// field without a column inside contributes nothing and the key's other
// columns close up; a column may stand in several keys.
TEST_P(BuilderTest, IndexesFromTheColumnsInsideTheKeyFields) {
    Import(FixturePath("stock.cbl"));
    AddKeyField(2, 2, "ST-ROW");
    AddKeyField(3, 2, "ST-SPARE");
    AddKeyField(3, 3, "ST-WAREHOUSE");
    // A name chosen for a key is kept; an empty one is made the table's own.
    ASSERT_EQ(Query("UPDATE \"TLM_KEYS\" SET \"INDEX_NAME\" = 'BY_SHELF' "
                    "WHERE \"SEQUENCE\" = 2"),
              "");
    ASSERT_EQ(Query("UPDATE \"TLM_KEYS\" SET \"INDEX_NAME\" = '' WHERE \"SEQUENCE\" = 3"), "");
    Build("STOCK_REC");
    EXPECT_EQ(Query("SELECT \"COLUMN_NAME\", \"SEQUENCE\" FROM \"TLM_COLUMNS\" "
                    "ORDER BY \"SEQUENCE\""),
              "ST_WAREHOUSE|1; ST_ITEM|2; ST_ROW|3; ST_BIN|4; ST_CODE|5; ST_QTY|6");
    EXPECT_EQ(Query("SELECT \"COLUMN_NAME\", \"GENERATE\" FROM \"TLM_FILE_FIELDS\" "
                    "WHERE \"FIELD_NAME\" = 'FILLER' ORDER BY \"SEQUENCE\""),
              "FILLER_1|0; FILLER_2|0; FILLER_3|0");
    EXPECT_EQ(Query("SELECT \"NUMBER\", \"SEQUENCE\", \"COLUMN_NAME\", \"UNIQUE\", "
                    "\"INDEX_NAME\" FROM \"TLM_INDEXES\" ORDER BY \"NUMBER\", \"SEQUENCE\""),
              "1|1|ST_WAREHOUSE|1|STOCK_REC_INDEX_1; 1|2|ST_ITEM|1|STOCK_REC_INDEX_1; "
              "2|1|ST_ROW|0|BY_SHELF; 2|2|ST_BIN|0|BY_SHELF; "
              "3|1|ST_CODE|1|STOCK_REC_INDEX_3; 3|2|ST_WAREHOUSE|1|STOCK_REC_INDEX_3");
}

// Of two fields with one column name, here in the records of two file
// descriptions of one table, only the first becomes a column; the columns
// are numbered from 1 in the order of their offsets, and the
// record-definition file follows them.
TEST_P(BuilderTest, FirstFieldOfAColumnNameWins) {
    Import(FixturePath("cust.cbl"));
    Import(FixturePath("stock.cbl"));
    ASSERT_EQ(Query("UPDATE \"TLM_FILES\" SET \"TABLE_NAME\" = 'STOCK_REC' "
                    "WHERE \"FILE_DESCRIPTOR\" = 'CUST-FILE'"),
              "");
    ASSERT_EQ(Query("UPDATE \"TLM_FILE_FIELDS\" SET \"COLUMN_NAME\" = 'CUST_NAME' "
                    "WHERE \"FIELD_NAME\" = 'ST-CODE'"),
              "");
    Build("STOCK_REC");
    EXPECT_EQ(Query("SELECT \"COLUMN_NAME\", \"SEQUENCE\" FROM \"TLM_COLUMNS\" "
                    "ORDER BY \"SEQUENCE\""),
              "CUST_ID|1; ST_WAREHOUSE|2; CUST_NAME|3; ST_ITEM|4; ST_ROW|5; ST_BIN|6; "
              "ST_QTY|7; CUST_BAL|8");
    EXPECT_EQ(Query("SELECT \"RECORD\" FROM \"TLM_COLUMN_FIELD_MAPPING\" "
                    "WHERE \"COLUMN_NUMBER\" = 3"),
              "CUST-REC");
    // The record-definition file places each column where its mapped field
    // lies, one line per column.
    const std::string rdf = Written(DefGenWriteRecordDefinition, "STOCK_REC");
    EXPECT_NE(rdf.find("\nCUST_NAME                 = "
                       "'Offset=6;Length=30;Type=1;Scale=0;Column=CUST_NAME'\n"),
              std::string::npos)
        << rdf;
    EXPECT_EQ(std::count(rdf.begin(), rdf.end(), '\n'), 6 + 8) << rdf;
}

// The interface of the file descriptor and its mapping to the table are
// made once; built again, the table keeps them (a changed program id
// stays) and its columns, indexes and column-field mappings are replaced.
TEST_P(BuilderTest, InterfaceAndMappingsAreMadeOnceAndColumnsReplaced) {
    Import(FixturePath("stock.cbl"));
    Build("STOCK_REC");
    EXPECT_EQ(Query("SELECT \"INTERFACE_NAME\", \"FILE_DESCRIPTOR\", \"PROGRAM_ID\" "
                    "FROM \"TLM_INTERFACES\""),
              "STOCK-FILE|STOCK-FILE|TLMIF-STOCK-FILE");
    const char* kMappings =
        "SELECT \"INTERFACE_NAME\", \"SEQUENCE\", \"COLUMN_NUMBER\", \"RECORD\", "
        "\"FIELD_NUMBER\" FROM \"TLM_COLUMN_FIELD_MAPPING\" ORDER BY \"COLUMN_NUMBER\"";
    const std::string mappings = Query(kMappings);
    EXPECT_NE(mappings.find("STOCK-FILE|1|1|STOCK-REC|"), std::string::npos) << mappings;
    EXPECT_NE(mappings.find("STOCK-FILE|1|6|STOCK-REC|"), std::string::npos) << mappings;
    EXPECT_EQ(mappings.find("|7|"), std::string::npos) << mappings;

    ASSERT_EQ(Query("UPDATE \"TLM_INTERFACES\" SET \"PROGRAM_ID\" = 'STOCKIO'"), "");
    ASSERT_EQ(Query("UPDATE \"TLM_FILE_FIELDS\" SET \"GENERATE\" = 0 "
                    "WHERE \"FIELD_NAME\" = 'ST-QTY'"),
              "");
    Build("STOCK_REC");
    EXPECT_EQ(Query("SELECT \"PROGRAM_ID\" FROM \"TLM_INTERFACES\""), "STOCKIO");
    EXPECT_EQ(Query("SELECT \"INTERFACE_NAME\", \"TABLE_NAME\", \"SEQUENCE\" "
                    "FROM \"TLM_INTERFACE_TABLE_MAPPING\""),
              "STOCK-FILE|STOCK_REC|1");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_TABLES\""), "1");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_COLUMNS\""), "5");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_COLUMN_FIELD_MAPPING\""), "5");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_INDEXES\""), "5");
    EXPECT_FALSE(WorkTablesLeft());
}

// The table is stored under the prefixed name only where the file record
// asks for it with exactly "YES" and there is a prefix; the writers find it
// there by its selected name.
TEST_P(BuilderTest, TableNamePrefixWhereTheFileAsksForIt) {
    struct Case {
        const char* prefix_table_name;
        const char* prefix;
        const char* stored;
        const char* quoted;
    };
    const Case cases[] = {
        {"yes", "T_", "CUST_REC", "\"CUST_REC\""},
        {"YES", "T_", "T_CUST_REC", "\"T_CUST_REC\""},
        {"YES", "", "CUST_REC", "\"CUST_REC\""},
        {"NO", "T_", "CUST_REC", "\"CUST_REC\""},
        // A prefix is outside input: its quote is doubled in the scripts.
        {"YES", "T\";", "T\";CUST_REC", "\"T\"\";CUST_REC\""},
    };
    Import(FixturePath("cust.cbl"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix_table_name) + "/" + c.prefix);
        ASSERT_EQ(Query(std::string("UPDATE \"TLM_FILES\" SET \"PREFIX_TABLE_NAME\" = '") +
                        c.prefix_table_name + "'"),
                  "");
        Query("DELETE FROM \"TLM_ATTRIBUTES\" WHERE \"ATTRIBUTE\" = 'TableNamePrefix'");
        if (*c.prefix != '\0') {
            SetAttribute("TableNamePrefix", c.prefix);
        }
        Build("CUST_REC");
        const std::string stored = std::string(" WHERE \"TABLE_NAME\" = '") + c.stored + "'";
        EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_TABLES\"" + stored), "1");
        EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_COLUMNS\"" + stored), "3");
        // The writers, given the selected name, write the table as stored.
        EXPECT_EQ(Written(DefGenWriteDropTable, "CUST_REC"),
                  std::string("\n\nDROP TABLE ") + c.quoted + ";\n");
        EXPECT_NE(Written(DefGenWriteCreateTable, "CUST_REC")
                      .find(std::string("CREATE TABLE ") + c.quoted + " (\n  \"CUST_ID\""),
                  std::string::npos);
        EXPECT_EQ(Written(DefGenWriteRecordDefinition, "CUST_REC"),
                  ks::test::ReadFileBytes(FixturePath("cust.rdf")));
    }
}

// Work tables an earlier build left behind are made anew; a build that
// fails half-way (the table's row lost while its columns stayed, so that
// storing them fails) says why and leaves no work tables behind; the next
// build in the same work data source gives the golden result, also while
// the caller's queue still holds an earlier error.
TEST_P(BuilderTest, FailedBuildDoesNotSpoilTheNext) {
    Import(FixturePath("cust.cbl"));
    {
        ks::test::repostore::OdbcSession work(ks::library::kWorkDataSource);
        ASSERT_TRUE(work.Run(R"(CREATE TABLE "COLUMNS" ("COLUMN_NAME" VARCHAR(10), )"
                             R"("OFFSET" INTEGER, FILETYPE 'TEMP'))")
                        .ok());
        ASSERT_TRUE(work.Run(R"(INSERT INTO "COLUMNS" VALUES ('LEFT_OVER', 0))").ok());
        ASSERT_TRUE(work.Run(R"(CREATE TABLE "INDEXES" ("NUMBER" INTEGER, FILETYPE 'TEMP'))").ok());
    }
    Build("CUST_REC");
    EXPECT_FALSE(WorkTablesLeft());
    const std::string create = ks::test::ReadFileBytes(FixturePath("cust.create.sql"));
    EXPECT_EQ(Written(DefGenWriteCreateTable, "CUST_REC"), create);

    ASSERT_EQ(Query("DELETE FROM \"TLM_TABLES\""), "");
    EXPECT_NE(Build("CUST_REC", DBC_ERROR), "");
    EXPECT_FALSE(WorkTablesLeft());

    DBCRegisterMsgS(queue_, "HY000", 0, DBC_ERROR, "an earlier failure");
    EXPECT_EQ(DefGenBuildTableDefinition(queue_, repository_, "", "CUST_REC"), DBC_ERROR);
    const std::string messages = QueueText(queue_);
    EXPECT_NE(messages.find("an earlier failure"), std::string::npos) << messages;
    EXPECT_EQ(messages.find('\n'), messages.size() - 1) << messages;
    EXPECT_FALSE(WorkTablesLeft());
    EXPECT_EQ(Written(DefGenWriteCreateTable, "CUST_REC"), create);
    EXPECT_EQ(Written(DefGenWriteRecordDefinition, "CUST_REC"),
              ks::test::ReadFileBytes(FixturePath("cust.rdf")));
}

// Every store natively; under Wine, where each store costs several times
// as much, SQLite and our own driver.
#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(Stores, BuilderTest, ::testing::Values("sqlite", "kestrum"),
                         [](const auto& param_info) { return std::string(param_info.param); });
#else
INSTANTIATE_TEST_SUITE_P(Stores, BuilderTest, ::testing::ValuesIn(ks::test::repostore::kStores),
                         [](const auto& param_info) { return std::string(param_info.param); });
#endif

}  // namespace
