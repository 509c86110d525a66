// The Connect page: the source database's connection string, typed or
// chosen through the driver manager's dialog; Next connects.
#include <windows.h>

#include <commctrl.h>

#include "generator/cobol/wizard/pagekit/driverconnect_win32.h"
#include "generator/cobol/wizard/pagekit/pagekit_win32.h"
#include "generator/cobol/wizard/pages/pages_win32.h"
#include "generator/cobol/wizard/resource.h"
#include "generator/cobol/worktables/worktables.h"
#include "lib/dbc/messages/msgqueue.h"

namespace ks::quickwiz {

namespace {

// Setting the pointer to null keeps a second call, as after a failed connect, from disconnecting
// the same connection twice.
void CloseSource(HWND page, WizardState& state) {
    if (state.source != nullptr) {
        DBSDisconnectS(state.queue, state.source);
        state.source = nullptr;
        ShowQueue(page, state.queue);
    }
}

INT_PTR LeaveConnect(HWND page, WizardState& state) {
    WaitCursor wait;
    // The selection and the old connection go before the new one is tried, so a failed connect
    // leaves the wizard with neither. Going Next again without any change also connects anew and
    // empties the selection.
    cobolgen::ClearWorkTable(state.queue, state.work, cobolgen::WorkTable::kSelectedObjects);
    CloseSource(page, state);
    const std::string typed = ItemText(page, IDC_CONNECT_STRING);
    // The edit's text is what connects, not the setting, so a string typed by hand and one put
    // there by the dialog take the same path.
    state.source = DBSConnectS(state.queue, "", 0, typed.c_str(), DBC_NTS, nullptr, 0);
    if (state.source == nullptr) {
        ShowQueue(page, state.queue);
        return Answer(page, -1);
    }
    // Kept only once it has connected; whatever messages a successful connect left are then
    // dropped without being shown.
    state.settings.ConnectString = typed;
    DBCFreeMsgsS(state.queue);
    return Answer(page, 0);
}

INT_PTR ConnectNotice(HWND page, WizardState& state, const NMHDR& notice) {
    switch (notice.code) {
        case PSN_SETACTIVE:
            PropSheet_SetWizButtons(GetParent(page), PSWIZB_NEXT);
            // The edit is filled from the setting each time the page is shown. Next is the only
            // button enabled, as this page offers no way back.
            SetItemText(page, IDC_CONNECT_STRING, state.settings.ConnectString);
            return Answer(page, 0);
        case PSN_WIZNEXT:
            return LeaveConnect(page, state);
        default:
            return FALSE;
    }
}

void InitConnect(HWND page, WizardState&) {
    // 1023 characters and a NUL fill the 1024 bytes that the driver manager's dialog allows for
    // the same string.
    SendDlgItemMessageA(page, IDC_CONNECT_STRING, EM_LIMITTEXT, 1023, 0);
}

INT_PTR ConnectCommand(HWND page, WizardState& state, int id, int code) {
    // The edit sends its own notifications, such as a change of text, through WM_COMMAND too; only
    // a click on the button goes further.
    if (id != IDC_CONNECT_SELECT || code != BN_CLICKED) {
        return FALSE;
    }
    SelectDataSource(page, state.queue, state.settings.ConnectString, IDC_CONNECT_STRING);
    return TRUE;
}

constexpr PageHandlers kConnectPage = {InitConnect, ConnectNotice, ConnectCommand};

}  // namespace

INT_PTR CALLBACK ConnectPageProc(HWND page, UINT message, WPARAM w, LPARAM l) {
    return DispatchPage(page, message, w, l, kConnectPage);
}

}  // namespace ks::quickwiz
