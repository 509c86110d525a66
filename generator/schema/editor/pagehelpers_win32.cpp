// The list-view, text and queue helpers of the editor's pages.
#include "generator/schema/editor/pagehelpers.h"

#include <array>

#include "generator/schema/editor/editorresource.h"
#include "lib/gui/window/messagebox.h"

namespace ks::editor {

// Wraps the Win32 calls that the editor's pages share, so that pages deal in strings, row numbers
// and yes-or-no answers. A sheet takes two steps: Page packs a dialog template, its procedure and
// a state pointer into a PROPSHEETPAGEA, and RunPropertySheet shows an array of these modally.
// LoadText supplies the titles and gives an empty string for a missing resource, since its buffer
// starts zeroed.
std::string LoadText(HINSTANCE instance, UINT id) {
    std::array<char, 1024> text{};
    LoadStringA(instance, id, text.data(), static_cast<int>(text.size()));
    return text.data();
}

int SelectedRow(HWND list) {
    return ListView_GetNextItem(list, -1, LVNI_SELECTED);
}

bool AsksFor(UINT message, WPARAM wparam, LPARAM lparam, int button, int list) {
    if (message == WM_COMMAND) {
        return LOWORD(wparam) == button;
    }
    if (message != WM_NOTIFY) {
        return false;
    }
    const auto* header = reinterpret_cast<const NMHDR*>(lparam);
    return static_cast<int>(header->idFrom) == list && header->code == NM_DBLCLK;
}

bool CheckToggled(const NMLISTVIEW& change) {
    // State image 0 means no check box yet, so a new row going from 0 to 1 is no toggle, while 1
    // (unchecked) to 2 (checked) is one.
    return change.iItem >= 0 && (change.uChanged & LVIF_STATE) != 0 &&
           ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) != 0 &&
           (change.uOldState & LVIS_STATEIMAGEMASK) != 0;
}

void ShowQueue(HINSTANCE instance, DBCHANDLE queue) {
    const std::string title = LoadText(instance, DEFGEN_EDITOR_IDS_TITLE);
    ks::gui::DisplayMsgQueue(nullptr, queue, title.c_str());
}

PROPSHEETPAGEA Page(HINSTANCE instance, const char* dialog, DLGPROC procedure, void* state) {
    PROPSHEETPAGEA page{};
    page.dwSize = sizeof page;
    page.hInstance = instance;
    page.pszTemplate = dialog;
    page.pfnDlgProc = procedure;
    page.lParam = reinterpret_cast<LPARAM>(state);
    return page;
}

void RunPropertySheet(HINSTANCE instance, std::span<PROPSHEETPAGEA> pages, bool apply_button) {
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&classes);
    const std::string caption = LoadText(instance, DEFGEN_EDITOR_IDS_TITLE);
    PROPSHEETHEADERA sheet{};
    sheet.dwSize = sizeof sheet;
    sheet.dwFlags = PSH_PROPSHEETPAGE | PSH_NOCONTEXTHELP | (apply_button ? 0 : PSH_NOAPPLYNOW);
    sheet.hwndParent = GetActiveWindow();
    sheet.hInstance = instance;
    sheet.pszCaption = caption.c_str();
    sheet.nPages = static_cast<UINT>(pages.size());
    sheet.ppsp = pages.data();
    // Returns only when the sheet is closed, so the local caption and the caller's pages live long
    // enough.
    PropertySheetA(&sheet);
}

bool RequiredFieldFilled(HWND dialog, int id) {
    // Id 0 stands for no required field and leaves OK enabled.
    const bool filled = id == 0 || GetWindowTextLengthA(GetDlgItem(dialog, id)) > 0;
    EnableWindow(GetDlgItem(dialog, IDOK), filled ? TRUE : FALSE);
    return filled;
}

}  // namespace ks::editor
