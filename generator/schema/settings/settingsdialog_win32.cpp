// The Settings dialog: a tab control whose three pages are dialogs of
// their own; OK has each page store its values, in the order of the tabs.
#include <commctrl.h>

#include <array>

#include "generator/schema/settings/dialogparts.h"
#include "generator/schema/settings/resource.h"
#include "generator/schema/settings/settingsdialogs.h"
#include "generator/schema/settings/tabs.h"

namespace ks::schema::settings {

namespace {

// Builds the Settings dialog from a table of pages and passes OK on to them. RunSettingsDialog
// makes the state and opens the dialog, MakePages creates the pages on initialisation,
// TabNotification switches between them and SaveTabs has them store. The pages share the context
// but not their values: each loads its own while it is being created, before CreateDialogParamA
// returns.
struct SettingsTab {
    UINT title;
    const char* dialog;
    DLGPROC procedure;
};

// One index serves for the tab, its page in SettingsDialog::pages and its turn in storing, so
// reordering the rows changes all three together.
constexpr std::array<SettingsTab, 3> kSettingsTabs = {{
    {DEFGEN_IDS_TYPE_MAPPINGS, "DEFGEN_DLG_TYPE_MAPPINGS", TypeMappingsTabProc},
    {DEFGEN_IDS_SQL_SETTINGS, "DEFGEN_DLG_SQL_SETTINGS", SqlSettingsTabProc},
    {DEFGEN_IDS_COBOL_SETTINGS, "DEFGEN_DLG_COBOL_SETTINGS", CobolSettingsTabProc},
}};

// RunSettingsDialog initialises this as State{&context}, so the context pointer has to stay the
// first member.
struct SettingsDialog {
    const SettingsContext* context;
    std::array<HWND, kSettingsTabs.size()> pages{};
};

// An index that matches no page, such as -1 for no selected tab, hides them all.
void ShowPageOfTab(const SettingsDialog& state, int shown) {
    for (std::size_t i = 0; i < state.pages.size(); ++i) {
        ShowWindow(state.pages[i], static_cast<int>(i) == shown ? SW_SHOW : SW_HIDE);
    }
}

// The pages over the tab control's display area: the control's rectangle
// at 0,0, less the tabs and borders, one unit wider.
void MakePages(HWND dialog, SettingsDialog& state) {
    const SettingsContext& context = *state.context;
    HWND tabs = GetDlgItem(dialog, DEFGEN_IDC_SETTINGS_TABS);
    for (std::size_t i = 0; i < kSettingsTabs.size(); ++i) {
        std::string title = LoadText(context.instance, kSettingsTabs[i].title);
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = title.data();
        SendMessageA(tabs, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    RECT area{};
    GetWindowRect(tabs, &area);
    // The pages are children of the tab control and are placed relative to it, not to the screen:
    // 300,200 to 700,500 becomes 0,0 to 400,300.
    OffsetRect(&area, -area.left, -area.top);
    TabCtrl_AdjustRect(tabs, FALSE, &area);
    for (std::size_t i = 0; i < kSettingsTabs.size(); ++i) {
        state.pages[i] =
            CreateDialogParamA(context.instance, kSettingsTabs[i].dialog, tabs,
                               kSettingsTabs[i].procedure, reinterpret_cast<LPARAM>(&context));
        SetWindowPos(state.pages[i], nullptr, area.left, area.top, area.right - area.left + 1,
                     area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowPageOfTab(state, 0);
}

bool TabNotification(HWND, SettingsDialog& state, const NMHDR& header, LPARAM) {
    if (header.idFrom != DEFGEN_IDC_SETTINGS_TABS || header.code != TCN_SELCHANGE) {
        return false;
    }
    // TCN_SELCHANGE comes after the change, so this is already the new tab.
    ShowPageOfTab(state, TabCtrl_GetCurSel(header.hwndFrom));
    return true;
}

void SaveTabs(HWND, SettingsDialog& state) {
    for (HWND page : state.pages) {
        // SendMessageA returns only when the page has handled the message, so storing is over
        // before the dialog ends.
        SendMessageA(page, kSaveSettingsTab, 0, 0);
    }
}

constexpr ModalSteps<SettingsDialog> kSettingsSteps = {MakePages, TabNotification, SaveTabs};

}  // namespace

}  // namespace ks::schema::settings

int DefGenSettingsDialog(HINSTANCE instance, HWND owner, MSGQUEUE* queue,
                         PDBSCONNECTION_S repository) {
    return ks::schema::settings::RunSettingsDialog<ks::schema::settings::SettingsDialog,
                                                   ks::schema::settings::kSettingsSteps>(
        instance, owner, queue, repository, "DEFGEN_DLG_SETTINGS",
        ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES);
}
