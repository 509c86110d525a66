// What the pages of quickwiz32 share: the state they were given, texts of
// the string table, warning boxes under the program's caption, the queue
// shown, the wait cursor, and a page's answer to a notification.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <string>

#include "generator/cobol/wizard/pagekit/wizardstate_win32.h"
#include "lib/gui/dialogkit/waitcursor.h"
#include "lib/gui/window/dialoganswer.h"

namespace ks::quickwiz {

// Keeps the state a page was created with (the PROPSHEETPAGE's lParam on
// WM_INITDIALOG) and answers it later.
void KeepState(HWND page, LPARAM property_page);
WizardState* StateOf(HWND page);

std::string LoadText(HINSTANCE instance, int number);
// A filter of the string table with every "|" made a NUL.
std::string LoadFilter(HINSTANCE instance, int number);

std::string ItemText(HWND dialog, int id);
void SetItemText(HWND dialog, int id, const std::string& text);

// A warning box owned by `owner`, captioned with the program's caption;
// answers the button pressed.
int Warn(HWND owner, const std::string& text, UINT buttons = MB_OK);

// Shows the queue's messages through the toolkit, one box each, owned by
// `owner`; the queue is empty afterwards.
void ShowQueue(HWND owner, DBCHANDLE queue);

// What a page does with its messages; `init` and `command` may be null.
struct PageHandlers {
    void (*init)(HWND page, WizardState& state);
    INT_PTR (*notice)(HWND page, WizardState& state, const NMHDR& notice);
    INT_PTR (*command)(HWND page, WizardState& state, int id, int code);
};

// A page's dialog procedure over its handlers: keeps the state on
// WM_INITDIALOG and hands notices and commands on; nothing thrown leaves it.
INT_PTR DispatchPage(HWND page, UINT message, WPARAM w, LPARAM l, const PageHandlers& handlers);

// A list view with full-row selection and the columns of the headings (string
// numbers) and widths.
struct ColumnSpec {
    int heading;
    int width;
};
void PrepareListView(HWND list, HINSTANCE instance, std::initializer_list<ColumnSpec> columns);

// Answers a wizard notification: -1 keeps the page, 0 lets it go.
using gui::Answer;

using gui::WaitCursor;

// A file-open dialog on `path` (its text is the start and, when chosen,
// the answer); false when nothing was chosen.
bool ChooseFile(HWND owner, const std::string& title, const std::string& filter, DWORD flags,
                std::size_t size, std::string& path);

}  // namespace ks::quickwiz
