// The SQL settings of import and builder, default schema, prefix and suffixes, as attributes.
#include "generator/schema/settings/values/sqlsettings.h"

#include "generator/schema/settings/values/attributes.h"

namespace ks::schema::settings {

namespace {

// Moves the SQL settings between an SqlSettings and five repository attributes. The three names
// travel as plain text, while the two flags are kept as words that loading compares and saving
// writes. The words in the two functions have to stay in step, or a saved flag would load as
// false.
constexpr char kDefaultSchemaName[] = "DefaultSchemaName";
constexpr char kTableNamePrefix[] = "TableNamePrefix";
constexpr char kRemoveNameSuffixes[] = "RemoveNameSuffixes";
constexpr char kSchemaUsage[] = "SchemaUsage";
constexpr char kTableNamePrefixUsage[] = "TableNamePrefixUsage";

}  // namespace

SqlSettings LoadSqlSettings(DBCHANDLE queue, PDBSCONNECTION_S repository) {
    SqlSettings settings;
    settings.default_schema = ReadAttribute(queue, repository, kDefaultSchemaName).value_or("");
    settings.table_prefix = ReadAttribute(queue, repository, kTableNamePrefix).value_or("");
    settings.name_suffixes = ReadAttribute(queue, repository, kRemoveNameSuffixes).value_or("");
    // Only the exact word sets the flag; an absent attribute compares unequal and gives false. Any
    // other stored word loads as false too, and is then replaced by "NONE" at the next save. The
    // prefix flag below works the same way with "YES" and "NO".
    settings.use_default_schema = ReadAttribute(queue, repository, kSchemaUsage) == "DEFAULT";
    settings.prefix_table_names = ReadAttribute(queue, repository, kTableNamePrefixUsage) == "YES";
    return settings;
}

bool SaveSqlSettings(DBCHANDLE queue, PDBSCONNECTION_S repository, const SqlSettings& settings) {
    bool stored = StoreAttribute(queue, repository, kDefaultSchemaName, settings.default_schema);
    // Each result is combined with &=, which evaluates its right side regardless, so one failure
    // makes the result false without holding back the later attributes.
    stored &= StoreAttribute(queue, repository, kRemoveNameSuffixes, settings.name_suffixes);
    stored &= StoreAttribute(queue, repository, kTableNamePrefix, settings.table_prefix);
    stored &= StoreAttribute(queue, repository, kSchemaUsage,
                             settings.use_default_schema ? "DEFAULT" : "NONE");
    stored &= StoreAttribute(queue, repository, kTableNamePrefixUsage,
                             settings.prefix_table_names ? "YES" : "NO");
    return stored;
}

}  // namespace ks::schema::settings
