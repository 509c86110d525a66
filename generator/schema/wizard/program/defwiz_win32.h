// defwiz32's program: its start and stop order, the wizard frame with its
// page table, and the steps every page shares.
#pragma once

#include <windows.h>

#include <string>

namespace ks::defwiz {

// The whole program for the module `instance`: the toolkit, the program
// queue, the work data source, the wizard, then the repository closed, the
// work tables dropped and every collected message shown. 0 when the program
// started (whatever the user did), 1 when it could not start: no message
// queue, or no work data source (its reasons shown).
int DefGenRunProgram(HINSTANCE instance);

// The modal Wizard97 property sheet of the five pages; its result, or -1
// when a page cannot be created (nothing shown).
INT_PTR DefGenRunWizard();

// Closes the repository connection when there is one, then shows the
// program queue over `owner`.
void DefGenDisconnectRepository(HWND owner);

// Shows the program queue over `owner` (its records then leave it).
void ShowQueue(HWND owner);

// A string of the program's string table; empty when it holds none.
std::string LoadText(UINT id);

// The answer of a page to a property-sheet notification.
INT_PTR Answer(HWND page, LRESULT result);
// The wizard buttons of the sheet that holds `page`.
void SetWizardButtons(HWND page, DWORD buttons);

}  // namespace ks::defwiz
