// The import takes the settings as the Settings and Use-Preferences dialogs
// store them: the source format, copybook paths and extensions, name
// suffixes, schema and prefix usage, the type mappings and the table-name
// preference switch, on SQLite and our own driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "generator/schema/settings/values/cobolsettings.h"
#include "generator/schema/settings/values/sqlsettings.h"
#include "generator/schema/settings/values/typemappings.h"
#include "generator/schema/settings/values/usepreferences.h"
#include "tests/import/import_support.h"
#include "tests/support/scratch_files.h"

namespace {

using ks::test::import::ImportTest;
using ks::test::repostore::Put;
using ks::test::repostore::QueueText;
using Lines = std::vector<std::string>;
namespace settings = ks::schema::settings;

// Free format: the division headers start in column 1 and a line passes
// column 72, so that read in fixed columns it holds no file description.
constexpr char kFreeSource[] =
    "IDENTIFICATION DIVISION.\n"
    "PROGRAM-ID. SETTINGS.\n"
    "ENVIRONMENT DIVISION.\n"
    "INPUT-OUTPUT SECTION.\n"
    "FILE-CONTROL.\n"
    "SELECT CUSTOMER-FILE ASSIGN TO \"CUST\" ORGANIZATION IS INDEXED RECORD KEY IS CU-ID.\n"
    "DATA DIVISION.\n"
    "FILE SECTION.\n"
    "FD CUSTOMER-FILE.\n"
    "01 CUSTOMER-REC.\n"
    "   05 CU-ID PIC 9(6).\n"
    "   05 CU-BALANCE PIC S9(7)V99 COMP-3.\n"
    "   05 CU-COUNT PIC S9(4) COMP.\n"
    "   COPY \"custname\".\n";
constexpr char kCopybook[] = "   05 CU-NAME PIC X(20).\n";

class SettingsImportTest : public ImportTest {
  protected:
    void SetUp() override {
        ImportTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        copybooks_ = scratch_.File("copy books");
        ASSERT_TRUE(std::filesystem::create_directory(copybooks_));
        ks::test::WriteFileBytes(copybooks_ + "/custname.inc", kCopybook);
        source_ = scratch_.File("settings.cbl");
        ks::test::WriteFileBytes(source_, kFreeSource);
    }
    void StoreSettings(settings::SourceFormat format, bool prefix, std::int32_t display_type) {
        ASSERT_TRUE(
            settings::SaveCobolSettings(queue_, repository_, {format, copybooks_, "cpy,inc"}))
            << QueueText(queue_);
        ASSERT_TRUE(settings::SaveSqlSettings(queue_, repository_,
                                              {"SALES", "P_", "-RECORD,-REC", true, prefix}))
            << QueueText(queue_);
        std::vector<settings::TypeMapping> mappings = {
            {8, display_type}, {3, settings::kDecimalSqlType}, {4, settings::kNumericSqlType}};
        ASSERT_TRUE(settings::SaveTypeMappings(queue_, repository_, mappings)) << QueueText(queue_);
    }
    // "FIELD:SQL_TYPE" of the record's fields in order.
    std::string FieldTypes() {
        return Query(
            R"(SELECT "FIELD_NAME", "SQL_TYPE" FROM "TLM_FILE_FIELDS" ORDER BY "SEQUENCE")");
    }
    std::string FileRow() {
        return Query(
            R"(SELECT "TABLE_NAME", "SCHEMA_USAGE", "PREFIX_TABLE_NAME" FROM "TLM_FILES")");
    }

    std::string copybooks_;
    std::string source_;
};

TEST_P(SettingsImportTest, TheImportTakesWhatTheDialogsStore) {
    StoreSettings(settings::SourceFormat::kFree, true, settings::kNumericSqlType);
    EXPECT_EQ(Import(source_), Lines({"CUSTOMER-FILE/CUSTOMER-REC CUSTOMER"}));
    EXPECT_EQ(QueueText(queue_), "");
    EXPECT_EQ(FileRow(), "CUSTOMER|DEFAULT|YES");
    // DISPLAY and COMP by their mapping to NUMERIC, COMP-3 to DECIMAL; the
    // copybook's alphanumeric field is no number.
    EXPECT_EQ(FieldTypes(), "CUSTOMER-REC|-3; CU-ID|2; CU-BALANCE|3; CU-COUNT|2; CU-NAME|12");

    // The automatic type leaves the import its own choice.
    EmptyEveryTable();
    StoreSettings(settings::SourceFormat::kFree, false, settings::kAutomaticSqlType);
    Import(source_);
    EXPECT_EQ(FileRow(), "CUSTOMER|DEFAULT|NO");
    EXPECT_EQ(FieldTypes(), "CUSTOMER-REC|-3; CU-ID|4; CU-BALANCE|3; CU-COUNT|2; CU-NAME|12");
}

TEST_P(SettingsImportTest, FixedColumnsReadTheFreeSourceAsNoDescription) {
    StoreSettings(settings::SourceFormat::kFixed80, false, settings::kAutomaticSqlType);
    ImportSourcePath(queue_, repository_, source_.c_str(), nullptr, nullptr);
    DBCFreeMsgsS(queue_);
    EXPECT_EQ(Query(R"(SELECT COUNT(*) FROM "TLM_FILES")"), "0");
}

// The table name a user gave the file description survives the next import
// only while "Table Name" is checked; unchecked, the derived name is used
// and becomes the preference.
TEST_P(SettingsImportTest, TheTableNameSwitchKeepsTheUsersName) {
    StoreSettings(settings::SourceFormat::kFree, false, settings::kAutomaticSqlType);
    Import(source_);
    TLMDB_FILE_S named{};
    Put(named.FILE_DESCRIPTOR, "CUSTOMER-FILE");
    Put(named.RECORD, "CUSTOMER-REC");
    ASSERT_EQ(TLMDBGetFilePreferences(queue_, repository_, &named), DBC_SUCCESS)
        << QueueText(queue_);
    Put(named.TABLE_NAME, "CLIENTS");
    ASSERT_EQ(TLMDBSetFilePreferences(queue_, repository_, &named), DBC_SUCCESS)
        << QueueText(queue_);
    const struct {
        bool use;
        const char* table;
    } steps[] = {{true, "CLIENTS"}, {false, "CUSTOMER"}, {true, "CUSTOMER"}};
    for (const auto& step : steps) {
        ASSERT_TRUE(
            settings::SaveUsePreferences(queue_, repository_, {step.use, true, true, true}));
        EXPECT_EQ(Import(source_), Lines({std::string("CUSTOMER-FILE/CUSTOMER-REC ") + step.table}))
            << step.use;
    }
}

// A COMP-0 item is stored as what it is read as: up to five digits a
// two-byte binary number, beyond that a DISPLAY number with a trailing
// sign. It takes the mapping of that usage; the COMP-0 row of the type
// mappings never applies, even when it differs from COMP's.
TEST_P(SettingsImportTest, ACompZeroItemTakesTheMappingOfItsStoredUsage) {
    const std::string source = scratch_.File("comp0.cbl");
    ks::test::WriteFileBytes(source,
                             "FD COUNTERS.\n"
                             "01 COUNTER-REC.\n"
                             "   05 CZ-SMALL PIC S9(5) COMP-0.\n"
                             "   05 CZ-LARGE PIC S9(6) COMP-0.\n");
    StoreSettings(settings::SourceFormat::kFree, false, settings::kAutomaticSqlType);
    const settings::TypeMapping comp0 = {16, settings::kDecimalSqlType};
    ASSERT_TRUE(settings::SaveTypeMappings(queue_, repository_, {&comp0, 1})) << QueueText(queue_);
    EXPECT_EQ(Import(source), Lines({"COUNTERS/COUNTER-REC COUNTER"}));
    EXPECT_EQ(QueueText(queue_), "");
    // Binary signed (8) by COMP's NUMERIC; DISPLAY trailing (12) by the
    // automatic INTEGER; neither DECIMAL.
    EXPECT_EQ(Fields("COUNTERS", "COUNTER-REC"),
              Lines({"1 COUNTER-REC COUNTER_REC 1 0 '' 0 0 8 1 -3 0",
                     "2 CZ-SMALL CZ_SMALL 5 0 '' 0 0 2 8 2 1",
                     "3 CZ-LARGE CZ_LARGE 5 0 '' 0 2 6 12 4 1"}));
}

INSTANTIATE_TEST_SUITE_P(Stores, SettingsImportTest, ::testing::Values("sqlite", "kestrum"),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
