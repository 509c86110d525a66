// The five wizard pages of quickwiz32 and its filter dialog. Each page
// finds the program's state through the lParam of its PROPSHEETPAGE.
#pragma once

#include <windows.h>

#include "generator/cobol/wizard/pagekit/wizardstate_win32.h"

namespace ks::quickwiz {

INT_PTR CALLBACK ConnectPageProc(HWND page, UINT message, WPARAM w, LPARAM l);
INT_PTR CALLBACK SelectPageProc(HWND page, UINT message, WPARAM w, LPARAM l);
INT_PTR CALLBACK TargetPageProc(HWND page, UINT message, WPARAM w, LPARAM l);
INT_PTR CALLBACK OutputPageProc(HWND page, UINT message, WPARAM w, LPARAM l);
INT_PTR CALLBACK GeneratePageProc(HWND page, UINT message, WPARAM w, LPARAM l);

// The filter dialog over `owner`: true when it ended with "Apply" (the
// four filters then read back into the settings).
bool RunFilterDialog(HWND owner, WizardState& state);

}  // namespace ks::quickwiz
