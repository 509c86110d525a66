// What the Settings and Use-Preferences dialogs share: the repository they
// work on, texts of the string table, combo boxes and list views filled and
// read, the queue shown, and a dialog's own state kept with it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "generator/repository/tlmdb.h"
#include "lib/base/platform/entryguard.h"
#include "lib/dbc/messages/ownqueue.h"
#include "lib/gui/window/dialogguard.h"

namespace ks::schema::settings {

// Where the dialogs' resources lie and what they read and store through.
struct SettingsContext {
    HINSTANCE instance;
    DBCHANDLE queue;
    PDBSCONNECTION_S repository;
};

// Sent to each tab of the Settings dialog on OK: store what it shows.
constexpr UINT kSaveSettingsTab = WM_APP + 1;

std::string LoadText(HINSTANCE instance, UINT id);
std::string FieldText(HWND dialog, int id);
// An edit field with `text`, taking no more than an attribute holds.
void SetAttributeField(HWND dialog, int id, const std::string& text);

void AddComboEntry(HWND combo, const std::string& text, LPARAM data);
// The selected entry's item data, or `none` when no entry is selected.
LPARAM SelectedComboData(HWND combo, LPARAM none);

// The row of the list's selection, or -1.
int SelectedRow(HWND list);

// The queue's messages in boxes over `window`, under its top-level
// window's caption; the queue is empty afterwards.
void ShowQueue(HWND window, DBCHANDLE queue);

// The dialog procedure of a tab without state of its own: `show` when it
// is made (with the context as its creation parameter), `store` on
// kSaveSettingsTab.
using SettingsTabStep = void (*)(HWND tab, const SettingsContext& context);
INT_PTR RunSettingsTab(HWND tab, UINT message, LPARAM lparam, SettingsTabStep show,
                       SettingsTabStep store);

// A state object a dialog owns from its initialisation to its destruction.
template <typename State>
State* StateOf(HWND dialog) {
    return reinterpret_cast<State*>(GetWindowLongPtrA(dialog, DWLP_USER));
}
template <typename State>
State* KeepState(HWND dialog, std::unique_ptr<State> state) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(state.get()));
    return state.release();
}
template <typename State>
void DropState(HWND dialog) {
    std::unique_ptr<State> owned(StateOf<State>(dialog));
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
}

// The messages of a modal dialog whose state comes as its creation
// parameter: `show` on initialisation, `notify` for WM_NOTIFY (whether it
// took it), `store` on OK before the dialog ends with 1; Cancel ends it
// with 0.
template <typename State>
struct ModalSteps {
    void (*show)(HWND dialog, State& state);
    bool (*notify)(HWND dialog, State& state, const NMHDR& header, LPARAM lparam);
    void (*store)(HWND dialog, State& state);
};

template <typename State>
INT_PTR ModalMessage(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam,
                     const ModalSteps<State>& steps) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lparam);
        steps.show(dialog, *reinterpret_cast<State*>(lparam));
        return TRUE;
    }
    State* state = StateOf<State>(dialog);
    if (state == nullptr) {
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        return steps.notify(dialog, *state, *reinterpret_cast<const NMHDR*>(lparam), lparam)
                   ? TRUE
                   : FALSE;
    }
    if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
        if (LOWORD(wparam) == IDOK) {
            steps.store(dialog, *state);
        }
        EndDialog(dialog, LOWORD(wparam) == IDOK ? 1 : 0);
        return TRUE;
    }
    return FALSE;
}

// The dialog procedure of those steps; no exception leaves it.
template <typename State, const ModalSteps<State>& kSteps>
INT_PTR CALLBACK ModalDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    return ks::gui::GuardDialog(
        [&] { return ModalMessage(dialog, message, wparam, lparam, kSteps); });
}

// Runs the dialog template `name` modally over `owner` with `state` as its
// creation parameter, the common controls of `controls` registered first:
// 1 when it ended with 1, else 0.
int RunModalDialog(HINSTANCE instance, const char* name, HWND owner, DLGPROC procedure, void* state,
                   DWORD controls);

// A dialog entry: runs `name` over `owner` with a State made on the
// context of the arguments, its first member; 1 on OK, else 0. Without a
// queue the dialog reports through one of its own.
template <typename State, const ModalSteps<State>& kSteps>
int RunSettingsDialog(HINSTANCE instance, HWND owner, DBCHANDLE queue, PDBSCONNECTION_S repository,
                      const char* name, DWORD controls) {
    return ks::GuardEntry(0, [&] {
        ks::dbc::OwnQueue own;  // for a caller without a queue
        const SettingsContext context{instance, queue != nullptr ? queue : DBCHANDLE{own},
                                      repository};
        State state{&context};
        return RunModalDialog(instance, name, owner, ModalDialogProc<State, kSteps>, &state,
                              controls);
    });
}

}  // namespace ks::schema::settings
