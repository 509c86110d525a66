// What defwiz32's pages share: the queue shown, the repository closed, texts, buttons, list columns.
#include "generator/schema/wizard/pagekit/pagekit_win32.h"

#include <commctrl.h>
#include <prsht.h>

#include <array>

#include "generator/repository/tlmdb.h"
#include "generator/schema/wizard/pagekit/wizardstate_win32.h"
#include "lib/gui/dialogkit/listviewrows.h"
#include "toolkit/uiparts.h"

namespace ks::defwiz {

// Small helpers for the wizard's pages, built on the shared State(): its queue collects the
// messages that ShowQueue displays, and its instance supplies the texts.
void ShowQueue(HWND owner) {
    KSCDisplayMsgQueueS(owner, State().queue);
}

void DefGenDisconnectRepository(HWND owner) {
    WizardState& state = State();
    if (state.repository != nullptr) {
        TLMDBDisconnect(state.queue, state.repository);
        // Cleared so that a second call does not disconnect the same handle again; the queue is
        // shown in either case.
        state.repository = nullptr;
    }
    ShowQueue(owner);
}

std::string LoadText(UINT id) {
    // The zeroed buffer makes an unknown identifier give an empty string. Texts beyond 1023
    // characters are cut by LoadStringA.
    std::array<char, 1024> text{};
    LoadStringA(State().instance, id, text.data(), static_cast<int>(text.size()));
    return text.data();
}

void SetWizardButtons(HWND page, DWORD buttons) {
    SendMessageA(GetParent(page), PSM_SETWIZBUTTONS, 0, buttons);
}

void AddColumn(HWND list, int column, UINT text_id, int width) {
    gui::InsertListViewColumn(list, column, LoadText(text_id), width);
}

void SelectOnly(HWND list, int item) {
    // Item -1 addresses all rows, so the old selection and focus are cleared before the one row
    // gets them; in the other order the new selection would be lost.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, item, FALSE);
}

}  // namespace ks::defwiz
