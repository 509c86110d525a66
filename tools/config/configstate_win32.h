// What the configuration window's parts share while it is open: the
// program, its settings table, the current help topic and the pages.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/config/configwindow.h"

namespace ks::config {

struct PageDescriptor {
    int template_id;
    int title_id;
    DLGPROC procedure;
    int help_context;
    const OptionPage* options;  // for template 1002
};

struct ConfigState {
    const ConfigProgram* program = nullptr;
    HINSTANCE resources = nullptr;
    std::optional<settings::SettingTable> table;
    int help_context = 0;
};

// The help viewer's call in use.
HelpCall& CurrentHelp();
inline constexpr UINT kHelpContext = 15;

// The one open configuration window's state.
ConfigState& State();

// A string resource of the program.
std::string ResourceText(int id);

// Inserts one tab per page into `tab`, creates the pages as its children in
// its display area and shows the first; the page windows in order.
std::vector<HWND> CreateTabPages(HWND tab, const std::vector<PageDescriptor>& pages);
// Shows the selected tab's page, hides the others; the selected index.
int ShowSelectedPage(HWND tab, const std::vector<HWND>& pages);

// WM_HELP of a page: the pop-up of the control asked about, where it has one.
void ShowPopup(PopupSet set, const HELPINFO& help);

// A row selected, focused and scrolled into view.
void SelectListRow(HWND list, int row);

// Sent to every page after an import: show the table's values again, the
// selected row kept.
inline constexpr UINT kRefreshPage = WM_APP + 1;

// The export (true) or import dialog over the program's table, owned by
// `owner`; true when it ended with its file written or read.
bool RunTransferDialog(HWND owner, bool exporting);

INT_PTR CALLBACK OptionPageProcedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK LanguagePageProcedure(HWND page, UINT message, WPARAM wparam, LPARAM lparam);

// A list-view column of `width` pixels headed by string `text_id`.
void AddListColumn(HWND list, int index, int text_id, int width);

}  // namespace ks::config
