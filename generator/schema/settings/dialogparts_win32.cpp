// What the Settings and Use-Preferences dialogs share: texts, combo boxes, list views, modal runs.
#include "generator/schema/settings/dialogparts.h"

#include <commctrl.h>

#include <array>
#include <vector>

#include "generator/schema/settings/values/attributes.h"
#include "lib/gui/window/dialogguard.h"
#include "lib/gui/window/messagebox.h"

namespace ks::schema::settings {

// Wraps the Win32 calls that the settings dialogs share. RunModalDialog opens a dialog with a
// state pointer as its creation parameter, while RunSettingsTab handles the messages of a simple
// page and keeps its context pointer in DWLP_USER from WM_INITDIALOG on. The other helpers keep
// nothing between calls.
std::string LoadText(HINSTANCE instance, UINT id) {
    // A longer text is cut to 511 characters and the terminator. The zeroed buffer gives an empty
    // string when the id is not found.
    std::array<char, 512> text{};
    LoadStringA(instance, id, text.data(), static_cast<int>(text.size()));
    return text.data();
}

std::string FieldText(HWND dialog, int id) {
    HWND field = GetDlgItem(dialog, id);
    // One more for the terminator: a field with "abc" needs 4, an empty one 1.
    std::vector<char> text(static_cast<std::size_t>(GetWindowTextLengthA(field)) + 1);
    GetWindowTextA(field, text.data(), static_cast<int>(text.size()));
    return text.data();
}

void SetAttributeField(HWND dialog, int id, const std::string& text) {
    SendDlgItemMessageA(dialog, id, EM_LIMITTEXT, kAttributeValueLength, 0);
    SetDlgItemTextA(dialog, id, text.c_str());
}

void AddComboEntry(HWND combo, const std::string& text, LPARAM data) {
    // A sorted combo box may insert the entry anywhere, so the data goes to the index returned
    // here.
    const LRESULT at = SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
}

LPARAM SelectedComboData(HWND combo, LPARAM none) {
    const LRESULT at = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    return at == CB_ERR ? none : SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
}

int SelectedRow(HWND list) {
    return ListView_GetNextItem(list, -1, LVNI_SELECTED);
}

void ShowQueue(HWND window, DBCHANDLE queue) {
    std::array<char, 256> title{};
    // For a tab page, GA_ROOT leads up to the dialog that holds the tabs.
    GetWindowTextA(GetAncestor(window, GA_ROOT), title.data(), static_cast<int>(title.size()));
    ks::gui::DisplayMsgQueue(window, queue, title.data());
}

int RunModalDialog(HINSTANCE instance, const char* name, HWND owner, DLGPROC procedure, void* state,
                   DWORD controls) {
    INITCOMMONCONTROLSEX classes{sizeof classes, controls};
    InitCommonControlsEx(&classes);
    // DialogBoxParamA gives -1 when the dialog cannot be created; that becomes 0, like Cancel.
    return DialogBoxParamA(instance, name, owner, procedure, reinterpret_cast<LPARAM>(state)) == 1
               ? 1
               : 0;
}

INT_PTR RunSettingsTab(HWND tab, UINT message, LPARAM lparam, SettingsTabStep show,
                       SettingsTabStep store) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        if (message == WM_INITDIALOG) {
            SetWindowLongPtrA(tab, DWLP_USER, lparam);
            show(tab, *reinterpret_cast<const SettingsContext*>(lparam));
            return TRUE;
        }
        if (message == kSaveSettingsTab) {
            // Needs the pointer stored on WM_INITDIALOG, and the context must outlive the tab.
            store(tab, *StateOf<const SettingsContext>(tab));
            return TRUE;
        }
        return FALSE;
    });
}

}  // namespace ks::schema::settings
