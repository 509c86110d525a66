// Acts on common controls from the driver thread as a click does (the
// state the click sets, then the notice the control sends its parent), and
// the check of a window as a user sees it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/windows/driver.h"

namespace ks::test {

// The window with its caption drawn active (whichever window the test's
// desktop made active last), checked against its references.
void ExpectSeenWindowMatches(HWND window, std::string_view area, std::string_view name);

// The visible page of a tab control's pages (the dialogs it holds).
HWND VisiblePage(HWND tab);
// Selects tab `index` and sends the notice: the page then shown.
HWND ChooseTab(HWND tab, int index);

// Selects the row (SelectListViewRow) and sends the list's click notice.
void ClickListRow(HWND list, int row);
std::string Cell(HWND list, int row, int column);

// ChooseComboEntry, failing the test when the combo has no such entry.
void ChooseEntry(HWND page, int combo, const std::string& text);
// A button pressed, returning once the page has handled it (for buttons
// that open no modal loop).
void Press(HWND page, int id);
// A check box ticked.
void Tick(HWND page, int id);
// Types into an edit field and leaves it.
void TypeInto(HWND page, int edit, const std::string& text);

// The text of the message box `query` finds, once it shows; the box is then
// closed with `button` (IDCANCEL drops the rest of the queue it shows).
std::string AnswerMessageBox(const WindowQuery& query, int button);

// Runs `under_test` while a second thread answers each message box titled
// `caption` that it shows: with `answers` in order, then with OK. The texts
// of the boxes in the order they came.
std::vector<std::string> RunAnsweringBoxes(const std::function<void()>& under_test,
                                           const std::string& caption,
                                           const std::vector<int>& answers = {});

}  // namespace ks::test
