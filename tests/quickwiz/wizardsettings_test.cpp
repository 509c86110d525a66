// quickwiz32's settings read and written as a unit in a registry of the
// test's own: defaults on a first start, the rules for taking a value, the
// round trip of all 26, and connection strings stored without passwords.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "generator/cobol/wizard/wizardsettings.h"
#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_memory.h"

namespace ks::quickwiz {
namespace {

// Each test gets an empty in-memory registry, which the scoped store makes the active one, so the
// read and write functions reach it without being handed a store. Put plants raw values before a
// read and Stored looks at raw values after a write, so each direction is checked against what the
// registry holds and not just against the other. The loops run over the rows of SettingRows, where
// a row points to either a text or a number member of WizardSettings. The last test needs no
// registry: it checks the copy from these settings into the generator's own.
class WizardSettingsTest : public ::testing::Test {
  protected:
    // A failed ASSERT leaves only this helper; the test is marked failed but goes on.
    void Put(const reg::Value& value) {
        ASSERT_TRUE(store_->SetValue(reg::Hive::kCurrentUser, kSettingsKey, value).ok());
    }
    // ASSERT cannot be used in a function that returns a value, so a failed read is recorded and
    // read.value is returned anyway.
    reg::Value Stored(const char* name) {
        reg::ResultOf<reg::Value> read =
            store_->QueryValue(reg::Hive::kCurrentUser, kSettingsKey, name);
        EXPECT_TRUE(read.ok()) << name;
        return read.value;
    }

    // Must stay above scoped_: members are initialised in declaration order, and scoped_ takes
    // this pointer.
    std::shared_ptr<reg::MemoryStore> store_ = std::make_shared<reg::MemoryStore>();
    reg::ScopedStore scoped_{store_};
};

TEST_F(WizardSettingsTest, FirstStartRunsOnDefaultsAndWritesAll26) {
    WizardSettings settings;
    EXPECT_TRUE(ReadWizardSettings(settings).empty());
    // Checked before the write, so it is the read that has to create the key.
    EXPECT_TRUE(store_->KeyExists(reg::Hive::kCurrentUser, kSettingsKey).ok());
    EXPECT_EQ(settings.CobolEditor, "Notepad.exe");
    EXPECT_EQ(settings.SqlEditor, "Notepad.exe");
    EXPECT_EQ(settings.IncludeDriverInfo, 1u);
    EXPECT_EQ(settings.GenerateSchemaName, 1u);
    EXPECT_EQ(settings.LongVarBinaryLength, 1024u);
    EXPECT_EQ(settings.LongVarCharLength, 1024u);
    EXPECT_EQ(settings.TargetCompiler, 0u);
    WriteWizardSettings(settings);
    const auto values = store_->Values(reg::Hive::kCurrentUser, kSettingsKey);
    ASSERT_TRUE(values.ok());
    ASSERT_EQ(values.value.size(), 26u);
    std::set<std::string> names;
    for (const SettingRow& row : SettingRows()) {
        names.insert(row.name);
        const reg::Value value = Stored(row.name);
        EXPECT_EQ(value.type, row.type) << row.name;
        // A null text pointer marks a number row, so testing one pointer picks the member to
        // compare.
        if (row.text != nullptr) {
            EXPECT_EQ(value.AsString(), settings.*row.text) << row.name;
        } else {
            EXPECT_EQ(value.AsDword(), settings.*row.number) << row.name;
        }
    }
    // The set drops duplicates, so 26 here means that no two rows share a name.
    EXPECT_EQ(names.size(), 26u);
    // The literal's sizeof counts its terminating null: 11 characters give 12 bytes, so the null
    // is stored too.
    EXPECT_EQ(Stored("CobolEditor").data.size(), sizeof "Notepad.exe");  // length plus 1
    EXPECT_EQ(Stored("TargetCompiler").data.size(), 4u);
}

TEST_F(WizardSettingsTest, EveryRowRoundTripsAtTheEdgesOfItsType) {
    WizardSettings written;
    for (const SettingRow& row : SettingRows()) {
        if (row.text != nullptr) {
            // row.size includes the terminating null: a row of size 500 takes 499 characters.
            written.*row.text = std::string(row.size - 1, 'x');  // the longest that fits
        } else {
            written.*row.number = 0xFFFFFFFFu;
        }
    }
    // Both strings are rewritten on their way to the registry, so they get well-formed text
    // without a password, which must come back unchanged.
    written.ConnectString = "DSN=a";
    written.TargetConnectString = "DSN=b";
    WriteWizardSettings(written);
    WizardSettings read;
    for (const SettingRow& row : SettingRows()) {
        if (row.number != nullptr) {
            // Differs from the value written, so a number the read skips stays 7 and fails below.
            read.*row.number = 7;
        }
    }
    EXPECT_TRUE(ReadWizardSettings(read).empty());
    for (const SettingRow& row : SettingRows()) {
        if (row.text != nullptr) {
            EXPECT_EQ(read.*row.text, written.*row.text) << row.name;
        } else {
            EXPECT_EQ(read.*row.number, 0xFFFFFFFFu) << row.name;
        }
    }
    // Zero is a value like any other: it must replace the 0xFFFFFFFF that read still holds and not
    // count as missing.
    written.LongVarCharLength = 0;
    WriteWizardSettings(written);
    ReadWizardSettings(read);
    EXPECT_EQ(read.LongVarCharLength, 0u);
}

TEST_F(WizardSettingsTest, ValuesOfAnotherTypeOrEmptyKeepTheDefault) {
    // If the text were converted, the default of 1 would turn into 0.
    Put(reg::Value::String("IncludeDriverInfo", "0"));  // a number stored as text
    Put(reg::Value::Dword("CobolEditor", 5));           // a text stored as a number
    Put(reg::Value::String("SqlEditor", ""));           // empty
    Put(reg::Value::Binary("LongVarCharLength", {}));   // no data
    // Only the type differs from an ordinary text, and that is enough for SchemaName to stay
    // empty.
    Put(reg::Value::String("SchemaName", "SALES", reg::kRegExpandSz));
    // This value and the next are valid, showing that the unusable ones before them do not end the
    // read.
    Put(reg::Value::Dword("GenerateCreate", 1));
    Put(reg::Value::String("CatalogFilter", "main"));
    WizardSettings settings;
    // Values of a wrong type or without data are passed over silently; they add nothing to the
    // returned list.
    EXPECT_TRUE(ReadWizardSettings(settings).empty());
    EXPECT_EQ(settings.IncludeDriverInfo, 1u);
    EXPECT_EQ(settings.CobolEditor, "Notepad.exe");
    EXPECT_EQ(settings.SqlEditor, "Notepad.exe");
    EXPECT_EQ(settings.LongVarCharLength, 1024u);
    EXPECT_EQ(settings.SchemaName, "");
    EXPECT_EQ(settings.GenerateCreate, 1u);
    EXPECT_EQ(settings.CatalogFilter, "main");
}

// A text longer than its row allows is never cut: it keeps the default and
// the answer says which setting and why.
TEST_F(WizardSettingsTest, TooLongTextKeepsTheDefaultAndIsNamed) {
    // One character over the limit of 499, while the next value fits its row and must be taken
    // whole.
    Put(reg::Value::String("SqlOutputFileName", std::string(500, 'f')));
    Put(reg::Value::String("ObjectNameFilter", std::string(255, 'o')));
    WizardSettings settings;
    const std::vector<std::string> refused = ReadWizardSettings(settings);
    // An ASSERT, because refused[0] below must exist.
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0],
              "The setting SqlOutputFileName is longer than 499 characters and was not taken.");
    EXPECT_EQ(settings.SqlOutputFileName, "");
    EXPECT_EQ(settings.ObjectNameFilter, std::string(255, 'o'));
}

TEST_F(WizardSettingsTest, ConnectionStringsAreStoredWithoutPasswords) {
    WizardSettings settings;
    // The braces make the semicolon part of the password; cutting at the first semicolon would
    // leave "cret}" in the registry.
    settings.ConnectString = "DSN=src;UID=me;PWD={se;cret}";
    // Covers the other keyword, in lower case and mid-string: the parts around it must join with a
    // single semicolon.
    settings.TargetConnectString = "Driver={X};password=abc;Server=h";
    settings.SchemaName = "PWD=kept";  // only the connection strings are stripped
    WriteWizardSettings(settings);
    EXPECT_EQ(Stored("ConnectString").AsString(), "DSN=src;UID=me");
    EXPECT_EQ(Stored("TargetConnectString").AsString(), "Driver={X};Server=h");
    EXPECT_EQ(Stored("SchemaName").AsString(), "PWD=kept");
    // In memory the password stays for the connections of the run.
    EXPECT_EQ(settings.ConnectString, "DSN=src;UID=me;PWD={se;cret}");
}

TEST(GeneratorSettingsOf, CarriesWhatTheWritersRead) {
    WizardSettings settings;
    settings.ConnectString = "DSN=s";
    settings.CobolFunctionsOuputFileName = "/out/p.cbl";
    settings.SchemaName = "S";
    settings.TargetCompiler = 1;
    // The default is 1, so 0 shows that the value was carried over.
    settings.IncludeDriverInfo = 0;
    settings.IncludeSqlStatements = 1;
    // The two lengths differ so that swapping them would be noticed.
    settings.LongVarCharLength = 10;
    settings.LongVarBinaryLength = 20;
    settings.GenerateDeclare = 1;
    settings.GenerateCreate = 1;
    settings.GenerateCreateIndex = 1;
    settings.GenerateConstraints = 1;
    settings.UseIndexSequence = 1;
    settings.PrefixIndexNames = 1;
    const cobolgen::GeneratorSettings run = GeneratorSettingsOf(settings);
    EXPECT_EQ(run.ConnectString, "DSN=s");
    EXPECT_EQ(run.CobolFunctionsOuputFileName, "/out/p.cbl");
    EXPECT_EQ(run.SchemaName, "S");
    EXPECT_EQ(run.TargetCompiler, 1);
    EXPECT_EQ(run.IncludeDriverInfo, 0);
    EXPECT_EQ(run.IncludeSqlStatements, 1);
    EXPECT_EQ(run.LongVarCharLength, 10);
    EXPECT_EQ(run.LongVarBinaryLength, 20);
    // The six flags were each set to 1; if one were left at 0, the sum would be 5.
    EXPECT_EQ(run.GenerateDeclare + run.GenerateCreate + run.GenerateCreateIndex +
                  run.GenerateConstraints + run.UseIndexSequence + run.PrefixIndexNames,
              6);
}

}  // namespace
}  // namespace ks::quickwiz
