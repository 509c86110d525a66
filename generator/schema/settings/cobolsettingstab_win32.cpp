// The COBOL Settings tab: the source format and where copybooks are
// searched.
#include "generator/schema/settings/dialogparts.h"
#include "generator/schema/settings/resource.h"
#include "generator/schema/settings/tabs.h"
#include "generator/schema/settings/values/cobolsettings.h"

namespace ks::schema::settings {

namespace {

// Moves the COBOL values between the repository and the tab's controls. RunSettingsTab calls the
// show step when the tab is created and the store step on kSaveSettingsTab. The two steps share
// nothing but the context, so the controls themselves hold the user's edits in between. Each step
// ends with ShowQueue, which puts up the messages of its load or save.
void ShowCobolSettings(HWND tab, const SettingsContext& context) {
    const CobolSettings settings = LoadCobolSettings(context.queue, context.repository);
    HWND format = GetDlgItem(tab, DEFGEN_IDC_SOURCE_FORMAT);
    // Added in the order of SourceFormat, so that the entry is the format.
    for (UINT text : {DEFGEN_IDS_FIXED_80, DEFGEN_IDS_FIXED_74, DEFGEN_IDS_FREE}) {
        // The temporary string lives until the end of this statement, so its pointer holds for the
        // whole call.
        SendMessageA(format, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(LoadText(context.instance, text).c_str()));
    }
    SendMessageA(format, CB_SETCURSEL, static_cast<WPARAM>(settings.format), 0);
    SetAttributeField(tab, DEFGEN_IDC_COPYBOOK_PATHS, settings.copybook_paths);
    SetAttributeField(tab, DEFGEN_IDC_COPYBOOK_EXTENSIONS, settings.copybook_extensions);
    ShowQueue(tab, context.queue);
}

void StoreCobolSettings(HWND tab, const SettingsContext& context) {
    CobolSettings settings;
    // The index of the entry is compared with the values of the enum. Without a selection
    // CB_GETCURSEL gives CB_ERR, which is -1, and the default case takes kFixed80.
    switch (SendDlgItemMessageA(tab, DEFGEN_IDC_SOURCE_FORMAT, CB_GETCURSEL, 0, 0)) {
        case static_cast<LRESULT>(SourceFormat::kFixed74):
            settings.format = SourceFormat::kFixed74;
            break;
        case static_cast<LRESULT>(SourceFormat::kFree):
            settings.format = SourceFormat::kFree;
            break;
        default:
            settings.format = SourceFormat::kFixed80;
            break;
    }
    settings.copybook_paths = FieldText(tab, DEFGEN_IDC_COPYBOOK_PATHS);
    settings.copybook_extensions = FieldText(tab, DEFGEN_IDC_COPYBOOK_EXTENSIONS);
    SaveCobolSettings(context.queue, context.repository, settings);
    ShowQueue(tab, context.queue);
}

}  // namespace

INT_PTR CALLBACK CobolSettingsTabProc(HWND tab, UINT message, WPARAM, LPARAM lparam) {
    return RunSettingsTab(tab, message, lparam, ShowCobolSettings, StoreCobolSettings);
}

}  // namespace ks::schema::settings
