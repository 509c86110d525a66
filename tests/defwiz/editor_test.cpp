// The file-description editor's data without windows: the texts of a
// field's row, the SQL types a field is offered, and on a repository the
// import filled, the change tables, the edits applied on OK (and nothing
// but preferences without it), the rename refused as a whole, the
// alternatives stored, and a record beyond 32767 fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "generator/schema/editor/edits/alternatives.h"
#include "generator/schema/editor/edits/applyedits.h"
#include "generator/schema/editor/edits/changetables.h"
#include "generator/schema/editor/edits/fieldtexts.h"
#include "generator/schema/editor/edits/recordedits.h"
#include "generator/schema/editor/edits/sqltypechoices.h"
#include "generator/schema/lookup.h"
#include "tests/defwiz/editor_fixture.h"

namespace {

using ks::test::repostore::Put;
using ks::test::repostore::QueueText;

// A non-zero group overrides the other numbers: {1, 23, 3, 1} expects the caller's word "Group",
// the same numbers with group 0 a picture.
struct UsageCase {
    std::int32_t group, native_type, precision, scale;
    const char* text;
};

class CobolUsage : public ::testing::TestWithParam<UsageCase> {};

// Precision counts all digits and scale those after the V, so 7 and 2 give S9(5)V9(2). A run of
// one digit drops its parentheses (3 and 1 give 9(2)V9), and with precision equal to scale nothing
// stands before the V (2 and 2 give V9(2)).
TEST_P(CobolUsage, PictureAndClauseOfTheFieldType) {
    const UsageCase& c = GetParam();
    TLMDB_FIELD_S field{};
    field.GROUP = c.group;
    field.NATIVE_TYPE = c.native_type;
    field.PRECISION = c.precision;
    field.SCALE = c.scale;
    EXPECT_EQ(ks::editor::CobolUsageText(field, "Group"), c.text);
}

// The last three rows guard the digit arithmetic at its limits: precision 1 with scale INT_MAX
// leaves a negative count before the V, which is dropped, and precision INT_MIN leaves no picture
// at all, only the usage with its leading space. Types 11 and 100 have no text, and type 4 shows
// none of its precision.
INSTANTIATE_TEST_SUITE_P(
    Fields, CobolUsage,
    ::testing::Values(
        UsageCase{0, 7, 7, 2, "S9(5)V9(2) COMP-3"}, UsageCase{0, 23, 1, 0, "9 DISPLAY"},
        UsageCase{0, 23, 3, 1, "9(2)V9 DISPLAY"}, UsageCase{1, 23, 3, 1, "Group"},
        UsageCase{0, 1, 8, 0, "X(8)"}, UsageCase{0, 1, 0, 0, "X"},
        UsageCase{0, 2, 4, 0, "S9(4) BINARY"}, UsageCase{0, 4, 4, 0, "COMP-0"},
        UsageCase{0, 5, 0, 0, "COMP-1"}, UsageCase{0, 6, 0, 0, "COMP-2"},
        UsageCase{0, 8, 9, 0, "S9(9) COMP-4"}, UsageCase{0, 9, 18, 0, "S9(18) COMP-5"},
        UsageCase{0, 10, 2, 2, "V9(2) COMP-6"}, UsageCase{0, 12, 5, 0, "9(5) DISPLAY TRAILING"},
        UsageCase{0, 13, 5, 0, "9(5) DISPLAY LEADING"},
        UsageCase{0, 14, 5, 0, "9(5) DISPLAY TRAILING SEPARATE"},
        UsageCase{0, 15, 5, 0, "9(5) DISPLAY LEADING SEPARATE"},
        UsageCase{0, 16, 3, 0, "S9(3) PACKED_DECIMAL"}, UsageCase{0, 17, 4, 0, "9(4) BINARY"},
        UsageCase{0, 19, 3, 1, "9(2)V9 COMP-3"}, UsageCase{0, 20, 4, 0, "9(4) COMP-4"},
        UsageCase{0, 21, 4, 0, "9(4) COMP-5"}, UsageCase{0, 24, 3, 0, "9(3) PACKED DECIMAL"},
        UsageCase{0, 11, 4, 0, ""}, UsageCase{0, 100, 0, 0, ""},
        UsageCase{0, 23, INT_MAX, 0, "9(2147483647) DISPLAY"},
        UsageCase{0, 23, 1, INT_MAX, "V9(2147483647) DISPLAY"},
        UsageCase{0, 23, INT_MIN, 0, " DISPLAY"}));

struct TypeCase {
    std::int32_t type, precision, scale;
    const char* text;
};

class SqlType : public ::testing::TestWithParam<TypeCase> {};

// The fourth argument is the text handed back for a type code without a name, as for 0 and
// INT_MIN.
TEST_P(SqlType, NameWithPrecisionAndScale) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(ks::editor::SqlTypeText(c.type, c.precision, c.scale, "<unknown>"), c.text);
}

// The scale is written only when it is above zero: 9 and 2 give DECIMAL(9, 2), 9 and 0 give
// DECIMAL(9), 5 and -1 give NUMERIC(5). Integer, floating-point and date types drop the precision
// even when one is set, so type 4 with precision 9 is plain INTEGER.
INSTANTIATE_TEST_SUITE_P(
    Types, SqlType,
    ::testing::Values(
        TypeCase{1, 8, 0, "CHAR(8)"}, TypeCase{12, 30, 0, "VARCHAR(30)"},
        TypeCase{-1, 100, 0, "LONGVARCHAR(100)"}, TypeCase{-8, 2, 0, "WCHAR(2)"},
        TypeCase{-9, 2, 0, "WVARCHAR(2)"}, TypeCase{-10, INT_MAX, 0, "WLONGVARCHAR(2147483647)"},
        TypeCase{-2, 4, 0, "BINARY(4)"}, TypeCase{-3, 4, 0, "VARBINARY(4)"},
        TypeCase{-4, 4, 0, "LONGVARBINARY(4)"}, TypeCase{3, 9, 2, "DECIMAL(9, 2)"},
        TypeCase{3, 9, 0, "DECIMAL(9)"}, TypeCase{2, 5, 1, "NUMERIC(5, 1)"},
        TypeCase{2, 5, -1, "NUMERIC(5)"}, TypeCase{-6, 3, 0, "TINYINT"},
        TypeCase{5, 4, 0, "SMALLINT"}, TypeCase{4, 9, 0, "INTEGER"}, TypeCase{-5, 18, 0, "BIGINT"},
        TypeCase{7, 0, 0, "REAL"}, TypeCase{6, 0, 0, "FLOAT"}, TypeCase{8, 0, 0, "DOUBLE"},
        TypeCase{91, 0, 0, "DATE"}, TypeCase{92, 0, 0, "TIME"}, TypeCase{93, 0, 0, "TIMESTAMP"},
        TypeCase{0, 0, 0, "<unknown>"}, TypeCase{INT_MIN, 0, 0, "<unknown>"}));

// Everything but the two types stays zero, so a difference between two offers can come only from
// the native type or the SQL type the field has now.
std::vector<std::string> OfferedNames(std::int32_t native_type, std::int32_t sql_type) {
    TLMDB_FIELD_S field{};
    field.NATIVE_TYPE = native_type;
    field.SQL_TYPE = sql_type;
    std::vector<std::string> names;
    for (const ks::editor::SqlTypeChoice& choice : ks::editor::SqlTypeChoicesFor(field)) {
        names.push_back(choice.name);
    }
    return names;
}

// Keeps the order of the offer, so a comparison with a list of several names would depend on that
// order too.
std::vector<std::string> DateTypesOf(const std::vector<std::string>& names) {
    std::vector<std::string> dates;
    for (const std::string& name : names) {
        if (name == "DATE" || name == "TIME" || name == "TIMESTAMP") {
            dates.push_back(name);
        }
    }
    return dates;
}

TEST(SqlTypeChoices, AllTwentyOneSortedByName) {
    std::vector<std::string> names;
    for (const ks::editor::SqlTypeChoice& choice : ks::editor::AllSqlTypeChoices()) {
        names.push_back(choice.name);
    }
    EXPECT_EQ(names.size(), 21u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST(SqlTypeChoices, DatesAndTimesOnlyWhereTheFieldCanHoldThem) {
    using V = std::vector<std::string>;
    // Numbers and text: the record-definition file names no date format.
    EXPECT_EQ(DateTypesOf(OfferedNames(23, 2)), V{});
    EXPECT_EQ(DateTypesOf(OfferedNames(1, 1)), V{});
    // The 21 choices less DATE, TIME and TIMESTAMP leave 18: a field that can't hold dates loses
    // those three and nothing else.
    EXPECT_EQ(OfferedNames(23, 2).size(), 18u);
    // The date and time structures carry their own type.
    EXPECT_EQ(DateTypesOf(OfferedNames(100, 91)), V{"DATE"});
    EXPECT_EQ(DateTypesOf(OfferedNames(200, 91)), V{"DATE"});
    // The SQL type here is 1, a CHAR, so the offer of TIME, and of TIMESTAMP below, must come from
    // the native type and not from the type already set.
    EXPECT_EQ(DateTypesOf(OfferedNames(101, 1)), V{"TIME"});
    EXPECT_EQ(DateTypesOf(OfferedNames(102, 1)), V{"TIMESTAMP"});
    // A type the field has already stays a choice.
    EXPECT_EQ(DateTypesOf(OfferedNames(23, 91)), V{"DATE"});
}

// Each test starts from a freshly imported repository in the store its parameter names. The
// helpers read the rows anew on every call, so calling one before and after an edit shows what
// really reached the repository. Query joins columns with | and rows with "; ", which gives the
// expected texts their form.
class EditorData : public ks::test::defwiz::ImportedOrders {
  protected:
    std::vector<TLMDB_FIELD_S> FieldRows() {
        std::vector<TLMDB_FIELD_S> rows;
        // The callback appends each row to the vector passed as its context, so its template
        // argument has to be the vector's element type.
        TLMDBSelectFields(queue_, repository_, &file_, ks::schema::CollectRow<TLMDB_FIELD_S>,
                          &rows);
        return rows;
    }
    TLMDB_FIELD_S FieldNamed(const std::string& name) {
        for (const TLMDB_FIELD_S& row : FieldRows()) {
            if (name == row.FIELD_NAME) {
                return row;
            }
        }
        // A missing name fails the test without stopping it; the caller then goes on with a zeroed
        // row, whose sequence is 0.
        ADD_FAILURE() << "no field " << name;
        return {};
    }
    std::string FieldText(const std::string& name) {
        return Query(
            "SELECT \"COLUMN_NAME\", \"SQL_TYPE\", \"GENERATE\" FROM \"TLM_FILE_FIELDS\" "
            "WHERE \"FIELD_NAME\" = '" +
            name + "'");
    }
    // The preferences of AMOUNT and of the second key.
    std::string Preferences() {
        // After RecordEdits this reads AMOUNT|ORDER_TOTAL|2|0 / 2|BY_CUSTOMER; the slash keeps the
        // field's part apart from the key's.
        return Query(
                   "SELECT \"FIELD_NAME\", \"COLUMN_NAME\", \"SQL_TYPE\", \"GENERATE\" FROM "
                   "\"TLM_FIELD_PREFERENCES\" WHERE \"FIELD_NAME\" = 'AMOUNT'") +
               " / " +
               Query(
                   "SELECT \"SEQUENCE\", \"INDEX_NAME\" FROM \"TLM_KEY_PREFERENCES\" WHERE "
                   "\"SEQUENCE\" = 2");
    }
    std::string KeysText() {
        return Query("SELECT \"SEQUENCE\", \"INDEX_NAME\" FROM \"TLM_KEYS\" ORDER BY \"SEQUENCE\"");
    }
    std::string FileText() {
        return Query(
            "SELECT \"SCHEMA_NAME\", \"TABLE_NAME\", \"SCHEMA_USAGE\", "
            "\"PREFIX_TABLE_NAME\" FROM \"TLM_FILES\"");
    }
    TLMDB_KEY_S KeyNumber(std::int32_t number) {
        TLMDB_KEY_S key{};
        Put(key.FILE_DESCRIPTOR, "ORDER-FILE");
        key.SEQUENCE = number;
        // The descriptor and the sequence set above choose the key, and the select fills the rest
        // of the same struct. EXPECT is used because ASSERT can't return from a function that
        // yields a value.
        EXPECT_EQ(TLMDBSelectKey(queue_, repository_, &key), DBC_SUCCESS) << QueueText(queue_);
        return key;
    }
    // The edits of one sheet: AMOUNT renamed, typed NUMERIC and left out,
    // QTY left out, the second key's index named.
    void RecordEdits(ks::editor::ChangeTables& changes) {
        // Starting from the stored row keeps its sequence and the columns not edited here; a row
        // built from zero would record those as changed to nothing.
        TLMDB_FIELD_S amount = FieldNamed("AMOUNT");
        Put(amount.COLUMN_NAME, "ORDER_TOTAL");
        amount.SQL_TYPE = 2;
        // Recording has two effects: the edit waits in the change tables for ApplyEdits, and the
        // preference goes to the repository at once. The Cancel test below relies on the second.
        ASSERT_TRUE(ks::editor::RecordFieldEdit(queue_, repository_, changes, amount))
            << QueueText(queue_);
        amount.GENERATE = 0;
        // The same row is recorded again and still carries the new name and type, so this later
        // edit must replace the first one without losing them.
        ASSERT_TRUE(ks::editor::RecordFieldEdit(queue_, repository_, changes, amount))
            << QueueText(queue_);
        TLMDB_KEY_S key = KeyNumber(2);
        Put(key.INDEX_NAME, "BY_CUSTOMER");
        ASSERT_TRUE(ks::editor::RecordKeyEdit(queue_, repository_, changes, key))
            << QueueText(queue_);
        ASSERT_EQ(QueueText(queue_), "");
    }
};

// RecordEdits records AMOUNT twice, first with its name and type, then with GENERATE 0. One row
// must remain, holding the state of the last call; two rows for one sequence would leave the
// outcome to the order in which they are applied.
TEST_P(EditorData, EditsAreRecordedOncePerSequence) {
    ks::editor::ChangeTables changes(queue_);
    ASSERT_TRUE(changes.ok()) << QueueText(queue_);
    RecordEdits(changes);
    const auto fields = changes.Fields(queue_);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].SEQUENCE, FieldNamed("AMOUNT").SEQUENCE);
    EXPECT_STREQ(fields[0].COLUMN_NAME, "ORDER_TOTAL");
    EXPECT_EQ(fields[0].SQL_TYPE, 2);
    EXPECT_EQ(fields[0].GENERATE, 0);
    const auto keys = changes.Keys(queue_);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].SEQUENCE, 2);
    EXPECT_STREQ(keys[0].INDEX_NAME, "BY_CUSTOMER");
    EXPECT_EQ(QueueText(queue_), "");
}

// The names pass through the change tables, the update and the read back. A buffer or column one
// character short at any of these steps would cut them to 253 and fail the comparison.
TEST_P(EditorData, NamesOfTheLongestLengthArriveWhole) {
    const std::string column(254, 'C');
    const std::string index(254, 'I');
    ks::editor::ChangeTables changes(queue_);
    TLMDB_FIELD_S amount = FieldNamed("AMOUNT");
    Put(amount.COLUMN_NAME, column);
    ASSERT_TRUE(ks::editor::RecordFieldEdit(queue_, repository_, changes, amount))
        << QueueText(queue_);
    TLMDB_KEY_S key = KeyNumber(1);
    Put(key.INDEX_NAME, index);
    ASSERT_TRUE(ks::editor::RecordKeyEdit(queue_, repository_, changes, key)) << QueueText(queue_);
    // The same file row is given as old and new, so there is no rename and only the field and key
    // edits are applied.
    EXPECT_EQ(ks::editor::ApplyEdits(queue_, repository_, changes, file_, file_), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(FieldNamed("AMOUNT").COLUMN_NAME, column);
    EXPECT_EQ(KeyNumber(1).INDEX_NAME, index);
    EXPECT_EQ(QueueText(queue_), "");
}

// Two rounds on one repository: the first drops its change tables unapplied, the second records
// the same edits and applies them. The texts taken up front serve both, as the first round must
// leave the fields and keys as they were.
TEST_P(EditorData, OkAppliesEveryEditAndCancelOnlyKeepsThePreferences) {
    const std::string amount_before = FieldText("AMOUNT");
    const std::string id_before = FieldText("ORD-ID");
    const std::string keys_before = KeysText();
    {
        // Closed with Cancel: the edits were recorded, nothing applied.
        ks::editor::ChangeTables changes(queue_);
        RecordEdits(changes);
    }
    EXPECT_EQ(FieldText("AMOUNT"), amount_before);
    EXPECT_EQ(FieldText("ORD-ID"), id_before);
    EXPECT_EQ(KeysText(), keys_before);
    // ApplyEdits has not run yet, so these rows can only come from the recording itself.
    EXPECT_EQ(Preferences(), "AMOUNT|ORDER_TOTAL|2|0 / 2|BY_CUSTOMER");

    ks::editor::ChangeTables changes(queue_);
    // The preferences of the cancelled round are still stored, so recording the same edits again
    // has to succeed on rows that already exist.
    RecordEdits(changes);
    // The copy takes the new values while file_ keeps the old ones: ApplyEdits gets both and needs
    // the old row to know what is renamed.
    TLMDB_FILE_S edited = file_;
    Put(edited.TABLE_NAME, "ORDERS_NEW");
    Put(edited.PREFIX_TABLE_NAME, "YES");
    EXPECT_EQ(ks::editor::ApplyEdits(queue_, repository_, changes, file_, edited), DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(FieldText("AMOUNT"), "ORDER_TOTAL|2|0");
    // ORD-ID has no recorded edit, so its row must come through the update of its neighbour
    // unchanged.
    EXPECT_EQ(FieldText("ORD-ID"), id_before);
    // Only the second key is looked for, since the first keeps whatever index name the import gave
    // it.
    EXPECT_NE(KeysText().find("2|BY_CUSTOMER"), std::string::npos) << KeysText();
    EXPECT_NE(FileText().find("ORDERS_NEW"), std::string::npos) << FileText();
    EXPECT_EQ(QueueText(queue_), "");
}

// Both the old table and TAKEN get a row first, so the rename meets a name that is really held.
// The snapshots of the file and table rows then show that neither side was changed, which would
// otherwise leave the file pointing at another table.
TEST_P(EditorData, ARenameOntoAHeldTableChangesNoNameAnywhere) {
    TLMDB_TABLE_S old_table{};
    Put(old_table.TABLE_NAME, file_.TABLE_NAME);
    TLMDB_TABLE_S taken{};
    Put(taken.TABLE_NAME, "TAKEN");
    ASSERT_EQ(TLMDBInsertTable(queue_, repository_, &old_table), DBC_SUCCESS) << QueueText(queue_);
    ASSERT_EQ(TLMDBInsertTable(queue_, repository_, &taken), DBC_SUCCESS) << QueueText(queue_);
    const std::string file_before = FileText();
    const std::string tables_before = Query("SELECT \"TABLE_NAME\" FROM \"TLM_TABLES\" ORDER BY 1");
    ks::editor::ChangeTables changes(queue_);
    RecordEdits(changes);
    TLMDB_FILE_S edited = file_;
    Put(edited.TABLE_NAME, "TAKEN");
    // An error here doesn't mean that nothing was applied: the rename is refused as a whole, yet
    // the field edits are in place, as the last check shows. A caller must not take DBC_ERROR for
    // a rollback.
    EXPECT_EQ(ks::editor::ApplyEdits(queue_, repository_, changes, file_, edited), DBC_ERROR);
    EXPECT_NE(QueueText(queue_).find("the rename is refused"), std::string::npos);
    EXPECT_EQ(FileText(), file_before);
    EXPECT_EQ(Query("SELECT \"TABLE_NAME\" FROM \"TLM_TABLES\" ORDER BY 1"), tables_before);
    // The field and key edits do not depend on the name.
    EXPECT_EQ(FieldText("AMOUNT"), "ORDER_TOTAL|2|0");
}

// The table row starts with an empty schema. Setting the file's usage to DEFAULT makes the apply
// look up the repository's default, SHOP, and move the row there under its old name.
TEST_P(EditorData, TheDefaultSchemaRenamesTheTableUnderTheRepositorysDefault) {
    SetAttribute("DefaultSchemaName", "SHOP");
    TLMDB_TABLE_S table{};
    Put(table.TABLE_NAME, file_.TABLE_NAME);
    ASSERT_EQ(TLMDBInsertTable(queue_, repository_, &table), DBC_SUCCESS) << QueueText(queue_);
    ks::editor::ChangeTables changes(queue_);
    TLMDB_FILE_S edited = file_;
    Put(edited.SCHEMA_USAGE, "DEFAULT");
    EXPECT_EQ(ks::editor::ApplyEdits(queue_, repository_, changes, file_, edited), DBC_SUCCESS)
        << QueueText(queue_);
    // A single row in the result shows that the table was renamed in place; an insert beside the
    // old row would give two.
    EXPECT_EQ(Query("SELECT \"SCHEMA_NAME\", \"TABLE_NAME\" FROM \"TLM_TABLES\""),
              "SHOP|" + std::string(file_.TABLE_NAME));
    // The file keeps the word DEFAULT and not the resolved SHOP.
    EXPECT_EQ(Query("SELECT \"SCHEMA_USAGE\" FROM \"TLM_FILES\""), "DEFAULT");
}

TEST_P(EditorData, EditsOfFieldsAndKeysThatAreGoneAreSkipped) {
    ks::editor::ChangeTables changes(queue_);
    // The edits must be recorded before the deletes, because recording starts from the stored
    // rows. Afterwards the change tables hold sequences that no longer exist.
    RecordEdits(changes);
    ASSERT_EQ(TLMDBDeleteFields(queue_, repository_, file_.FILE_DESCRIPTOR), DBC_SUCCESS);
    ASSERT_EQ(TLMDBDeleteKeys(queue_, repository_, file_.FILE_DESCRIPTOR), DBC_SUCCESS);
    EXPECT_EQ(ks::editor::ApplyEdits(queue_, repository_, changes, file_, file_), DBC_SUCCESS)
        << QueueText(queue_);
    // Still zero after the apply: an edit updates a row that is there and never inserts one, and a
    // missing row counts as success without a message.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_FILE_FIELDS\""), "0");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_KEYS\""), "0");
    EXPECT_EQ(QueueText(queue_), "");
}

TEST_P(EditorData, AlternativesCheckedBecomeSelectionsAndPreferences) {
    const auto redefinitions = ks::editor::RedefinitionRows(queue_, repository_, file_);
    ASSERT_EQ(redefinitions.size(), 1u) << QueueText(queue_);
    EXPECT_EQ(redefinitions[0].name, "PAY-DATA");
    // This number identifies the redefinition in all the calls below, whereas the alternatives
    // under it are numbered from 1.
    const std::int32_t index = redefinitions[0].number;
    const auto alternatives = ks::editor::AlternativeRows(queue_, repository_, file_, index);
    ASSERT_EQ(alternatives.size(), 2u);
    EXPECT_EQ(alternatives[0].name, "PAY-DATA");
    EXPECT_EQ(alternatives[0].number, 1);
    EXPECT_EQ(alternatives[1].name, "PAY-CARD");
    EXPECT_EQ(alternatives[1].number, 2);

    // The flags go by position in the list of alternatives: the first stands for number 1, the
    // second for number 2.
    EXPECT_EQ(ks::editor::StoreAlternatives(queue_, repository_, file_, index, {true, true}),
              DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(ks::editor::SelectedAlternatives(queue_, repository_, file_, index),
              (std::vector<std::int32_t>{1, 2}));
    // Ordering by the second column sorts by alternative name, so PAY-CARD comes before PAY-DATA
    // although its number is higher.
    const char* preferences =
        "SELECT \"REDEFINITION_NAME\", \"ALTERNATIVE_NAME\" FROM "
        "\"TLM_REDEFINITION_PREFERENCES\" ORDER BY 2";
    EXPECT_EQ(Query(preferences), "PAY-DATA|PAY-CARD; PAY-DATA|PAY-DATA");

    // Storing replaces the earlier choice: with {false, true} number 1 must vanish from the
    // selections and from the preferences, leaving 2 and PAY-CARD alone.
    EXPECT_EQ(ks::editor::StoreAlternatives(queue_, repository_, file_, index, {false, true}),
              DBC_SUCCESS)
        << QueueText(queue_);
    EXPECT_EQ(ks::editor::SelectedAlternatives(queue_, repository_, file_, index),
              (std::vector<std::int32_t>{2}));
    EXPECT_EQ(Query(preferences), "PAY-DATA|PAY-CARD");
    EXPECT_EQ(QueueText(queue_), "");
}

// A record of 32801 fields: sequences 1 to 32800 and 65537, whose low 16
// bits are those of field 1.
class WideRecord : public ks::test::import::ImportTest {};

// Sequence 65537 is 65536 + 1, so a step that kept the sequence in 16 bits would edit field 1
// instead. The test edits the last field and then searches the whole record for rows that differ
// from how they were made.
TEST_P(WideRecord, AFieldBeyondSixteenBitsIsEditedAndNoOther) {
    TLMDB_FILE_S file{};
    Put(file.FILE_DESCRIPTOR, "WIDE");
    Put(file.RECORD, "WIDE-REC");
    Put(file.TABLE_NAME, "WIDE_REC");
    ASSERT_EQ(TLMDBInsertFile(queue_, repository_, &file), DBC_SUCCESS) << QueueText(queue_);
    const std::string columns =
        "INSERT INTO \"TLM_FILE_FIELDS\" (\"FILE_DESCRIPTOR\", \"RECORD\", \"SEQUENCE\", "
        "\"FIELD_NAME\", \"COLUMN_NAME\", \"GROUP\", \"NATIVE_TYPE\", \"OFFSET\", \"SIZE\", "
        "\"PRECISION\", \"SCALE\", \"SQL_TYPE\", \"GENERATE\") ";
    // Each row follows from its number: field i is named F-i with column F_i, lies at offset i - 1
    // and is one byte long. The final check depends on this pattern. An insert yields no rows,
    // hence the empty text.
    ASSERT_EQ(Query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "32800) " +
                    columns +
                    "SELECT 'WIDE', 'WIDE-REC', i, 'F-' || i, 'F_' || i, 0, 1, i - 1, 1, "
                    "1, 0, 1, 1 FROM n"),
              "");
    // Its offset, 32800, follows directly on the field before it, which fills the byte at 32799;
    // only the sequence jumps.
    ASSERT_EQ(Query(columns + "VALUES ('WIDE', 'WIDE-REC', 65537, 'F-65537', 'F_65537', 0, 1, "
                              "32800, 1, 1, 0, 1, 1)"),
              "");
    // The rows as the Fields page holds them.
    std::vector<TLMDB_FIELD_S> rows;
    TLMDBSelectFields(queue_, repository_, &file, ks::schema::CollectRow<TLMDB_FIELD_S>, &rows);
    ASSERT_EQ(rows.size(), 32801u) << QueueText(queue_);
    TLMDB_FIELD_S last = rows.back();
    // Taking the last row works only while the select returns the fields in order of their
    // sequence, so that is checked before the edit.
    ASSERT_EQ(last.SEQUENCE, 65537);
    Put(last.COLUMN_NAME, "WIDE_LAST");
    last.SQL_TYPE = 12;
    last.GENERATE = 0;
    ks::editor::ChangeTables changes(queue_);
    ASSERT_TRUE(ks::editor::RecordFieldEdit(queue_, repository_, changes, last))
        << QueueText(queue_);
    EXPECT_EQ(ks::editor::ApplyEdits(queue_, repository_, changes, file, file), DBC_SUCCESS)
        << QueueText(queue_);
    // Selects the rows that no longer match the pattern they were inserted with: column F_ and the
    // sequence, SQL type 1, GENERATE 1. One row with 65537 shows both that the edit arrived and
    // that the other 32800 fields, field 1 among them, stayed untouched.
    EXPECT_EQ(Query("SELECT \"SEQUENCE\", \"COLUMN_NAME\", \"SQL_TYPE\", \"GENERATE\" FROM "
                    "\"TLM_FILE_FIELDS\" WHERE \"COLUMN_NAME\" <> 'F_' || \"SEQUENCE\" OR "
                    "\"SQL_TYPE\" <> 1 OR \"GENERATE\" <> 1"),
              "65537|WIDE_LAST|12|0");
    EXPECT_EQ(QueueText(queue_), "");
}

// The lambda ends each test's name with the store instead of an index; such names may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, WideRecord, ::testing::Values("sqlite"),
                         [](const auto& param_info) { return std::string(param_info.param); });

// Each EditorData test runs once per store, so an expected text has to hold for both.
INSTANTIATE_TEST_SUITE_P(Stores, EditorData, ::testing::Values("sqlite", "kestrum"),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
