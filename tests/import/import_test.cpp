// The import of a COBOL source into the repository on every kind of store:
// file records, fields of every occurrence, RENAMES, redefinitions, keys,
// preferences kept across imports.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/import/import_support.h"

namespace {

using ks::test::import::FixturePath;
using ks::test::import::ImportTest;
using ks::test::repostore::Put;
using ks::test::repostore::QueueText;
using Lines = std::vector<std::string>;

class SourceImportTest : public ImportTest {};

TEST_P(SourceImportTest, StoresEveryItemOccurrenceRedefinitionAndKey) {
    SetAttribute("RemoveNameSuffixes", "-RECORD, -REC");
    EXPECT_EQ(Import(FixturePath("orders.cbl")), Lines({"ORDER-FILE/ORDER-REC ORDER"}));
    EXPECT_EQ(QueueText(queue_), "");
    // SEQ FIELD COLUMN LEVEL INDEX 'TEXT' FILLER OFFSET SIZE NATIVE SQL GENERATE
    const Lines fields = {
        "1 ORDER-REC ORDER_REC 1 0 '' 0 0 39 1 -3 0",
        "2 ORD-ID ORD_ID 5 0 '' 0 0 6 23 4 1",
        "3 ORD-CUSTOMER ORD_CUSTOMER 5 0 '' 0 6 8 1 12 1",
        "4 HDR-A HDR_A 5 0 '' 0 14 1 1 -3 0",
        "5 STATUS-CODE STATUS_CODE 10 0 '' 0 14 1 1 12 1",
        "6 HDR-B HDR_B 5 0 '' 0 15 1 1 -3 0",
        "7 STATUS-CODE STATUS_CODE_HDR_B 10 0 '' 0 15 1 1 12 1",
        "8 FILLER FILLER_1 5 0 '' 1 16 2 1 12 0",
        "9 ORD-LINE ORD_LINE_1 5 0 '_1' 0 18 3 1 -3 0",
        "10 QTY QTY_1 10 1 '_1' 0 18 2 7 5 1",
        "11 FILLER FILLER_2 10 1 '_1' 2 20 1 1 12 0",
        "12 ORD-LINE ORD_LINE_2 5 0 '_2' 0 21 3 1 -3 0",
        "13 QTY QTY_2 10 2 '_2' 0 21 2 7 5 1",
        "14 FILLER FILLER_3 10 2 '_2' 3 23 1 1 12 0",
        "15 AMOUNT AMOUNT 5 0 '' 0 24 9 12 3 1",
        "16 PAY-DATA PAY_DATA 5 0 '' 0 33 6 1 12 1",
        "17 PAY-CARD PAY_CARD 5 0 '' 0 33 6 1 -3 0",
        "18 CARD-NO CARD_NO 10 0 '' 0 33 6 23 4 1",
        "19 ORD-KEYS ORD_KEYS 66 0 '' 0 0 14 1 -3 0",
    };
    EXPECT_EQ(Fields("ORDER-FILE", "ORDER-REC"), fields);
    EXPECT_EQ(Redefinitions("ORDER-FILE", "ORDER-REC"),
              Lines({"1 16: 1|16; 2|17; 2|18 selected 1"}));
    EXPECT_EQ(Keys("ORDER-FILE"), Lines({"KEY 1 '' INDEX_1 unique:ORDER-REC|ORD-ID",
                                         "KEY 2 '' INDEX_2 duplicates:|ORD-CUSTOMER"}));

    // A second import replaces what the first stored, row for row.
    EXPECT_EQ(Import(FixturePath("orders.cbl")), Lines({"ORDER-FILE/ORDER-REC ORDER"}));
    EXPECT_EQ(Fields("ORDER-FILE", "ORDER-REC"), fields);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_FILES\""), "1");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_KEY_FIELDS\""), "2");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_REDEFINITION_FIELDS\""), "3");
}

// A column renamed in the editor (its preference) survives the next import
// only where the user asked for the stored column names; the index name of
// a key and the chosen alternative of a redefinition always do.
TEST_P(SourceImportTest, PreferencesDecideOnlyWhereTheSwitchesSayYes) {
    struct Case {
        const char* use_column_name;
        const char* column;
    };
    for (const Case c : {Case{"NO", "AMOUNT"}, Case{"YES", "ORDER_AMOUNT"}}) {
        SCOPED_TRACE(c.use_column_name);
        SetAttribute("UseColumnName", c.use_column_name);
        Import(FixturePath("orders.cbl"));
        TLMDB_FIELD_S amount{};
        Put(amount.FILE_DESCRIPTOR, "ORDER-FILE");
        Put(amount.RECORD, "ORDER-REC");
        Put(amount.FIELD_NAME, "AMOUNT");
        Put(amount.QUALIFIER, "ORDER-REC");
        ASSERT_EQ(TLMDBGetFieldPreferences(queue_, repository_, &amount), DBC_SUCCESS)
            << QueueText(queue_);
        Put(amount.COLUMN_NAME, "ORDER_AMOUNT");
        ASSERT_EQ(TLMDBSetFieldPreferences(queue_, repository_, &amount), DBC_SUCCESS);
        TLMDB_KEY_S key{};
        Put(key.FILE_DESCRIPTOR, "ORDER-FILE");
        key.SEQUENCE = 2;
        Put(key.INDEX_NAME, "BY-CUSTOMER");
        ASSERT_EQ(TLMDBSetKeyPreferences(queue_, repository_, &key), DBC_SUCCESS);
        TLMDB_REDEFINITION_PREFERENCE_S choice{};
        Put(choice.FILE_DESCRIPTOR, "ORDER-FILE");
        Put(choice.RECORD, "ORDER-REC");
        Put(choice.REDEFINITION_NAME, "PAY-DATA");
        Put(choice.QUALIFIER, "ORDER-REC");
        Put(choice.ALTERNATIVE_NAME, "PAY-DATA");
        ASSERT_EQ(TLMDBDeleteRedefinitionPreferences(queue_, repository_, &choice), DBC_SUCCESS);
        Put(choice.ALTERNATIVE_NAME, "PAY-CARD");
        ASSERT_EQ(TLMDBSetRedefinitionPreferences(queue_, repository_, &choice), DBC_SUCCESS);

        Import(FixturePath("orders.cbl"));
        EXPECT_EQ(Fields("ORDER-FILE", "ORDER-REC")[14],
                  std::string("15 AMOUNT ") + c.column + " 5 0 '' 0 24 9 12 3 1");
        EXPECT_EQ(Keys("ORDER-FILE")[1], "KEY 2 '' BY_CUSTOMER duplicates:|ORD-CUSTOMER");
        EXPECT_EQ(Redefinitions("ORDER-FILE", "ORDER-REC"),
                  Lines({"1 16: 1|16; 2|17; 2|18 selected 2"}));
        EmptyEveryTable();
    }
}

// A source with syntax errors is not imported: every error is named with
// its file and line, and what an earlier import of the same file
// description stored stays as it was.
TEST_P(SourceImportTest, ASourceThatDoesNotParseIsNotImported) {
    EXPECT_EQ(Import(FixturePath("cust.cbl")), Lines({"CUST-FILE/CUST-REC CUST_REC"}));
    const Lines fields = Fields("CUST-FILE", "CUST-REC");
    ASSERT_EQ(fields.size(), 5u);

    EXPECT_EQ(Import(FixturePath("custbroken.cbl"), DBC_ERROR), Lines());
    const std::string messages = QueueText(queue_);
    for (const char* expected : {
             "custbroken.cbl:9: PICTURE 9(6: a parenthesis is not closed",
             "custbroken.cbl:11: period missing before level number 05",
             "custbroken.cbl:11: VALUE without a literal",
             "custbroken.cbl is not imported: ",
         }) {
        EXPECT_NE(messages.find(expected), std::string::npos) << expected << "\n" << messages;
    }
    // Each is an error: it stopped the import.
    std::istringstream lines(messages);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.rfind("HY000 ", 0), 0u) << line;
    }
    EXPECT_EQ(Fields("CUST-FILE", "CUST-REC"), fields);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_FILES\""), "1");
}

INSTANTIATE_TEST_SUITE_P(Stores, SourceImportTest,
                         ::testing::ValuesIn(ks::test::repostore::kStores),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
