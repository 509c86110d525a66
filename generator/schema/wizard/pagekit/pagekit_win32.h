// What defwiz32's pages share: texts of the string table, the program
// queue shown, the repository closed, a page's answer to the sheet and the
// sheet's buttons, list-view columns from the string table, a row chosen
// alone, and the wait cursor.
#pragma once

#include <windows.h>

#include <string>

#include "lib/gui/dialogkit/waitcursor.h"
#include "lib/gui/window/dialoganswer.h"

namespace ks::defwiz {

// Shows the program queue over `owner` (its records then leave it).
void ShowQueue(HWND owner);

// Closes the repository connection when there is one, then shows the
// program queue over `owner`.
void DefGenDisconnectRepository(HWND owner);

// A string of the program's string table; empty when it holds none.
std::string LoadText(UINT id);

// The answer of a page to a property-sheet notification.
using gui::Answer;
// The wizard buttons of the sheet that holds `page`.
void SetWizardButtons(HWND page, DWORD buttons);

// A column headed by the program's text `text_id`.
void AddColumn(HWND list, int column, UINT text_id, int width);
// Only `item` selected and focused, scrolled into view.
void SelectOnly(HWND list, int item);

using gui::WaitCursor;

}  // namespace ks::defwiz
