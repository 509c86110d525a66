// The SQL Settings tab: default schema, table-name prefix, name suffixes,
// and whether new file descriptions take the default schema and the prefix.
#include "generator/schema/settings/dialogparts.h"
#include "generator/schema/settings/resource.h"
#include "generator/schema/settings/tabs.h"
#include "generator/schema/settings/values/sqlsettings.h"

namespace ks::schema::settings {

namespace {

// Moves the SQL values between the repository and the tab's controls: three text fields and two
// combo boxes that stand for a bool each. RunSettingsTab runs the show step on creation and the
// store step on kSaveSettingsTab. In between the edits live in the controls alone, so the store
// step reads every value afresh.
void ShowSqlSettings(HWND tab, const SettingsContext& context) {
    const SqlSettings settings = LoadSqlSettings(context.queue, context.repository);
    SetAttributeField(tab, DEFGEN_IDC_DEFAULT_SCHEMA_NAME, settings.default_schema);
    SetAttributeField(tab, DEFGEN_IDC_TABLE_NAME_PREFIX, settings.table_prefix);
    SetAttributeField(tab, DEFGEN_IDC_REMOVE_NAME_SUFFIXES, settings.name_suffixes);
    HWND schema_usage = GetDlgItem(tab, DEFGEN_IDC_DEFAULT_SCHEMA_USAGE);
    AddComboEntry(schema_usage, LoadText(context.instance, DEFGEN_IDS_NO_SCHEMA), 0);
    AddComboEntry(schema_usage, LoadText(context.instance, DEFGEN_IDS_DEFAULT_SCHEMA), 1);
    // Selected by position but read back by item data. The two agree because the entry with data 0
    // is added first and the one with data 1 second, which holds only while the combo box keeps
    // that order.
    SendMessageA(schema_usage, CB_SETCURSEL, settings.use_default_schema ? 1 : 0, 0);
    HWND prefix_usage = GetDlgItem(tab, DEFGEN_IDC_DEFAULT_PREFIX_USAGE);
    AddComboEntry(prefix_usage, LoadText(context.instance, DEFGEN_IDS_NO), 0);
    AddComboEntry(prefix_usage, LoadText(context.instance, DEFGEN_IDS_YES), 1);
    SendMessageA(prefix_usage, CB_SETCURSEL, settings.prefix_table_names ? 1 : 0, 0);
    ShowQueue(tab, context.queue);
}

void StoreSqlSettings(HWND tab, const SettingsContext& context) {
    SqlSettings settings;
    settings.default_schema = FieldText(tab, DEFGEN_IDC_DEFAULT_SCHEMA_NAME);
    settings.table_prefix = FieldText(tab, DEFGEN_IDC_TABLE_NAME_PREFIX);
    settings.name_suffixes = FieldText(tab, DEFGEN_IDC_REMOVE_NAME_SUFFIXES);
    // With no entry selected the fallback 0 makes the setting false; the same goes for the prefix
    // below.
    settings.use_default_schema =
        SelectedComboData(GetDlgItem(tab, DEFGEN_IDC_DEFAULT_SCHEMA_USAGE), 0) == 1;
    settings.prefix_table_names =
        SelectedComboData(GetDlgItem(tab, DEFGEN_IDC_DEFAULT_PREFIX_USAGE), 0) == 1;
    SaveSqlSettings(context.queue, context.repository, settings);
    ShowQueue(tab, context.queue);
}

}  // namespace

// The WPARAM is not needed, as the tab reacts only to its creation and to kSaveSettingsTab.
INT_PTR CALLBACK SqlSettingsTabProc(HWND tab, UINT message, WPARAM, LPARAM lparam) {
    return RunSettingsTab(tab, message, lparam, ShowSqlSettings, StoreSqlSettings);
}

}  // namespace ks::schema::settings
