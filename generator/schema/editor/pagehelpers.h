// What the editor's pages and dialogs share (Windows): texts from the
// program's resources, the selected list-view row, the state a page is
// given, and the message boxes of a queue.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <span>
#include <string>

#include "lib/dbc/messages/types.h"
#include "lib/gui/window/dialoganswer.h"
#include "lib/gui/window/dialogguard.h"

namespace ks::editor {

std::string LoadText(HINSTANCE instance, UINT id);

// The selected row, -1 for none.
int SelectedRow(HWND list);
// Whether `message` is a click of `button` or a double click in the list
// `list`: both ask for the same.
bool AsksFor(UINT message, WPARAM wparam, LPARAM lparam, int button, int list);
// Whether a list-view change notification tells of a toggled check box.
bool CheckToggled(const NMLISTVIEW& change);

// The queue's messages in boxes on the desktop under the program's title;
// the queue is empty afterwards.
void ShowQueue(HINSTANCE instance, DBCHANDLE queue);

// A page of a property sheet over `state`, which its dialog procedure gets
// back with StateOf.
PROPSHEETPAGEA Page(HINSTANCE instance, const char* dialog, DLGPROC procedure, void* state);
// Runs a modal property sheet of `pages` under the program's title, owned
// by this thread's active window; with or without an Apply button.
void RunPropertySheet(HINSTANCE instance, std::span<PROPSHEETPAGEA> pages, bool apply_button);
// Keeps the state of a page (from its WM_INITDIALOG's PROPSHEETPAGE) or of
// a dialog (from DialogBoxParam) with the window, and gives it back.
template <typename State>
State* KeepState(HWND window, LPARAM lparam, bool page) {
    const LPARAM value = page ? reinterpret_cast<const PROPSHEETPAGEA*>(lparam)->lParam : lparam;
    SetWindowLongPtrA(window, DWLP_USER, value);
    return reinterpret_cast<State*>(value);
}
template <typename State>
State* StateOf(HWND window) {
    return reinterpret_cast<State*>(GetWindowLongPtrA(window, DWLP_USER));
}
// Answers a property-sheet notification with `result`.
using gui::Answer;

// A page's dialog procedure over its state (which has a `filling` flag):
// WM_INITDIALOG keeps the state and runs `fill` with the controls'
// notifications ignored; every later message goes to `handle`, whose
// answer the procedure gives.
template <typename State>
INT_PTR RunPage(HWND page, UINT message, WPARAM wparam, LPARAM lparam, void (*fill)(HWND, State&),
                INT_PTR (*handle)(HWND, State&, UINT, WPARAM, LPARAM)) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        if (message == WM_INITDIALOG) {
            State* state = KeepState<State>(page, lparam, true);
            state->filling = true;
            fill(page, *state);
            state->filling = false;
            return TRUE;
        }
        State* state = StateOf<State>(page);
        if (state == nullptr || state->filling) {
            return FALSE;
        }
        return handle(page, *state, message, wparam, lparam);
    });
}

// Whether the dialog's field `id` holds text; OK is enabled only then.
bool RequiredFieldFilled(HWND dialog, int id);

// A modal dialog's procedure over what it edits: WM_INITDIALOG keeps it and
// runs `show`; OK runs `take` and ends the dialog, Cancel only ends it.
// With a `Required` field, OK is refused while that field is empty.
template <typename Edit, int Required = 0>
INT_PTR RunEditDialog(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam,
                      void (*show)(HWND, const Edit&), void (*take)(HWND, Edit&)) {
    return ks::gui::GuardDialog([&]() -> INT_PTR {
        if (message == WM_INITDIALOG) {
            show(dialog, *KeepState<Edit>(dialog, lparam, false));
            RequiredFieldFilled(dialog, Required);
            return TRUE;
        }
        if (message != WM_COMMAND) {
            return FALSE;
        }
        if (LOWORD(wparam) == Required && HIWORD(wparam) == EN_CHANGE) {
            RequiredFieldFilled(dialog, Required);
            return TRUE;
        }
        if (LOWORD(wparam) == IDOK && !RequiredFieldFilled(dialog, Required)) {
            return TRUE;
        }
        if (LOWORD(wparam) != IDOK && LOWORD(wparam) != IDCANCEL) {
            return FALSE;
        }
        if (LOWORD(wparam) == IDOK) {
            take(dialog, *StateOf<Edit>(dialog));
        }
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
    });
}

}  // namespace ks::editor
