// What the Settings and Use-Preferences dialogs read and store: attributes
// and column types of a repository on SQLite and on our own driver, an
// empty one giving the defaults, stored values read back exactly, and the
// type mappings stopping at the first error.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "generator/schema/settings/values/cobolsettings.h"
#include "generator/schema/settings/values/sqlsettings.h"
#include "generator/schema/settings/values/typemappings.h"
#include "generator/schema/settings/values/usepreferences.h"
#include "tests/defwiz/settings_fixture.h"

namespace ks::schema::settings {
namespace {

using ks::test::repostore::QueueText;

using SettingsValues = SettingsRepository;

// Checks the loading and saving of the settings in both directions on each store: attributes are
// planted as text and loaded, or saved and then looked at as text, so that a load and a save
// agreeing on a wrong spelling would still be noticed. Type mappings go to rows of a table, one
// per usage, and are checked by reading them back and by querying that table. The message queue is
// looked at as well, since a call can give the right value and still leave a message.
TEST_P(SettingsValues, AnEmptyRepositoryGivesTheDefaults) {
    const SqlSettings sql = LoadSqlSettings(queue_, repository_);
    EXPECT_EQ(sql.default_schema, "");
    EXPECT_EQ(sql.table_prefix, "");
    EXPECT_EQ(sql.name_suffixes, "");
    EXPECT_FALSE(sql.use_default_schema);
    EXPECT_FALSE(sql.prefix_table_names);
    const CobolSettings cobol = LoadCobolSettings(queue_, repository_);
    EXPECT_EQ(cobol.format, SourceFormat::kFixed80);
    EXPECT_EQ(cobol.copybook_paths, "");
    EXPECT_EQ(cobol.copybook_extensions, "");
    EXPECT_EQ(LoadUsePreferences(queue_, repository_), (UsePreferences{true, true, true, true}));
    // Filled with another type first, so that the load has to overwrite each entry; starting from
    // the automatic type, a load that did nothing would pass.
    auto mappings = Mappings(kNumericSqlType);
    EXPECT_TRUE(LoadTypeMappings(queue_, repository_, mappings));
    EXPECT_EQ(mappings, Mappings(kAutomaticSqlType));
    // Nothing absent is reported, and reading wrote nothing.
    EXPECT_EQ(QueueText(queue_), "");
    // Held frees the queue's messages after each read, so this loop has to follow the check of the
    // queue; before it, it would wipe out what the loads had left.
    for (const char* name :
         {"DefaultSchemaName", "TableNamePrefix", "SchemaUsage", "SourceFormat", "UseTableName"}) {
        EXPECT_EQ(Held(name), "(absent)") << name;
    }
}

// Values are compared exactly, case included.
TEST_P(SettingsValues, StoredValuesAreReadByTheirExactSpelling) {
    struct Case {
        const char* stored;
        SourceFormat format;
        bool default_schema;  // the same text as SchemaUsage
        bool prefix;          // as TableNamePrefixUsage
        bool use;             // as UseSqlType
    };
    // An empty text is not the same as an absent attribute: UseSqlType loads as true when absent,
    // but as false when stored empty.
    const Case cases[] = {
        {"FREE", SourceFormat::kFree, false, false, false},
        {"FIXED 74", SourceFormat::kFixed74, false, false, false},
        {"fixed 74", SourceFormat::kFixed80, false, false, false},
        {"FIXED 80", SourceFormat::kFixed80, false, false, false},
        {"DEFAULT", SourceFormat::kFixed80, true, false, false},
        {"default", SourceFormat::kFixed80, false, false, false},
        {"YES", SourceFormat::kFixed80, false, true, true},
        {"yes", SourceFormat::kFixed80, false, false, false},
        {"NO", SourceFormat::kFixed80, false, false, false},
        {"", SourceFormat::kFixed80, false, false, false},
    };
    // Each text goes to all four attributes, so a row also shows who does not know it: "YES" turns
    // on the prefix and UseSqlType, while the format falls back to kFixed80 and the default schema
    // stays off.
    for (const Case& c : cases) {
        Set("SourceFormat", c.stored);
        Set("SchemaUsage", c.stored);
        Set("TableNamePrefixUsage", c.stored);
        Set("UseSqlType", c.stored);
        EXPECT_EQ(LoadCobolSettings(queue_, repository_).format, c.format) << c.stored;
        const SqlSettings sql = LoadSqlSettings(queue_, repository_);
        EXPECT_EQ(sql.use_default_schema, c.default_schema) << c.stored;
        EXPECT_EQ(sql.prefix_table_names, c.prefix) << c.stored;
        // Only UseSqlType was set; the other three preferences are still absent and keep their
        // default, true.
        EXPECT_EQ(LoadUsePreferences(queue_, repository_),
                  (UsePreferences{true, true, c.use, true}))
            << c.stored;
    }
    EXPECT_EQ(QueueText(queue_), "");
}

TEST_P(SettingsValues, SavedValuesReachTheirAttributesWhole) {
    // With its terminator this takes 255 bytes, which fits the 300 of Held's buffer, so a
    // shortened text would come from the storing and not from the check.
    const std::string longest(254, 'X');
    // Both kinds of quote and a semicolon: pasted into the text of a statement, this value would
    // break it or come back changed.
    const std::string quoted = "A'B\";DROP TABLE \"TLM_FILES\";--";
    SqlSettings sql{"SALES", "PFX_", longest, true, true};
    ASSERT_TRUE(SaveSqlSettings(queue_, repository_, sql)) << QueueText(queue_);
    EXPECT_EQ(Held("DefaultSchemaName"), "SALES");
    EXPECT_EQ(Held("TableNamePrefix"), "PFX_");
    EXPECT_EQ(Held("RemoveNameSuffixes"), longest);
    EXPECT_EQ(Held("SchemaUsage"), "DEFAULT");
    EXPECT_EQ(Held("TableNamePrefixUsage"), "YES");
    // Saved over the first values: an empty text has to replace "PFX_" and stay a present
    // attribute, which Held tells from "(absent)", and a false flag is stored as a word of its
    // own, "NONE" or "NO".
    sql = {quoted, "", "", false, false};
    ASSERT_TRUE(SaveSqlSettings(queue_, repository_, sql)) << QueueText(queue_);
    EXPECT_EQ(Held("DefaultSchemaName"), quoted);
    EXPECT_EQ(Held("TableNamePrefix"), "");
    EXPECT_EQ(Held("SchemaUsage"), "NONE");
    EXPECT_EQ(Held("TableNamePrefixUsage"), "NO");
    EXPECT_EQ(Held("RemoveNameSuffixes"), "");

    const struct {
        SourceFormat format;
        const char* stored;
    } formats[] = {{SourceFormat::kFree, "FREE"},
                   {SourceFormat::kFixed74, "FIXED 74"},
                   {SourceFormat::kFixed80, "FIXED 80"}};
    for (const auto& f : formats) {
        // The long text is now the paths and the quoted one the extensions, so the two cannot be
        // swapped unnoticed.
        ASSERT_TRUE(SaveCobolSettings(queue_, repository_, {f.format, longest, quoted}))
            << QueueText(queue_);
        EXPECT_EQ(Held("SourceFormat"), f.stored);
        const CobolSettings back = LoadCobolSettings(queue_, repository_);
        EXPECT_EQ(back.format, f.format);
        EXPECT_EQ(back.copybook_paths, longest);
        EXPECT_EQ(back.copybook_extensions, quoted);
    }

    // Alternating values, so that two neighbouring preferences stored under each other's names
    // would show.
    ASSERT_TRUE(SaveUsePreferences(queue_, repository_, {false, true, false, true}));
    EXPECT_EQ(Held("UseTableName"), "NO");
    EXPECT_EQ(Held("UseColumnName"), "YES");
    EXPECT_EQ(Held("UseSqlType"), "NO");
    EXPECT_EQ(Held("UseGenerate"), "YES");
    EXPECT_EQ(LoadUsePreferences(queue_, repository_), (UsePreferences{false, true, false, true}));
    EXPECT_EQ(QueueText(queue_), "");
}

TEST_P(SettingsValues, TypeMappingsAreStoredPerUsageAndReadBack) {
    // An index here is a place in kUsages and not a usage code: entry 0 is usage 8, entry 1 is
    // usage 3 and entry 7 is usage 16.
    auto mappings = Mappings(kAutomaticSqlType);
    mappings[0].sql_type = kDecimalSqlType;  // DISPLAY
    mappings[1].sql_type = kNumericSqlType;  // COMP-3
    mappings[7].sql_type = 12;               // a type no choice names stays as held
    mappings[5].sql_type = INT32_MAX;        // and so do the integer's edges
    mappings[6].sql_type = INT32_MIN;
    ASSERT_TRUE(SaveTypeMappings(queue_, repository_, mappings)) << QueueText(queue_);
    // Starts from -1 and not from a copy of what was saved, so the 12 and the integer's edges can
    // only come from the table.
    auto back = Mappings(-1);
    ASSERT_TRUE(LoadTypeMappings(queue_, repository_, back));
    EXPECT_EQ(back, mappings);
    // Saved again: the rows are updated, not doubled.
    mappings[0].sql_type = kAutomaticSqlType;
    ASSERT_TRUE(SaveTypeMappings(queue_, repository_, mappings)) << QueueText(queue_);
    // Usage 8 is entry 0, the one changed before the second save.
    TLMDB_COLUMN_TYPE_S row{8, -1};
    ASSERT_EQ(TLMDBSelectColumnType(queue_, repository_, &row), DBC_SUCCESS);
    EXPECT_EQ(row.SQL_TYPE, kAutomaticSqlType);
    // One row for each of the eight usages; a second save that added rows would leave 16.
    EXPECT_EQ(Query("SELECT COUNT(*) FROM \"TLM_COLUMN_TYPES\""), "8");
    // Gets neither queue nor repository, so it changes the array alone; entries 1, 5, 6 and 7
    // still held other types until here.
    ResetTypeMappings(mappings);
    EXPECT_EQ(mappings, Mappings(kAutomaticSqlType));
    EXPECT_EQ(QueueText(queue_), "");
}

TEST_P(SettingsValues, TypeMappingsStopAtTheFirstError) {
    auto mappings = Mappings(kDecimalSqlType);
    // Without its table, the first usage already fails, for the load as for the save.
    session_->Run("DROP TABLE \"TLM_COLUMN_TYPES\"");
    EXPECT_FALSE(LoadTypeMappings(queue_, repository_, mappings));
    // The failed load leaves the caller's types as they were and does not put the automatic type
    // in their place, as it does for a usage that merely has no row.
    EXPECT_EQ(mappings, Mappings(kDecimalSqlType));
    EXPECT_NE(QueueText(queue_), "");
    EXPECT_FALSE(SaveTypeMappings(queue_, repository_, mappings));
    EXPECT_NE(QueueText(queue_), "");
}

// The store's name is also the suffix of each test's name, where googletest takes only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, SettingsValues, ::testing::Values("sqlite", "kestrum"),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
}  // namespace ks::schema::settings
