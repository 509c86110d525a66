// The Windows side of the logon dialogs: the resource library that holds
// their templates, the host module, the dialog procedure and the
// environment combo box. Only the Windows build has them.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include "lib/dbc/messages/types.h"

// Frees a loaded resource library and names the next one; null restores
// "brisres.dll".
void BNSetResourceLibraryS(const KSTCHAR_T* LibraryName);
// The resource library, loaded by name on first use; null when it cannot
// be loaded (a later call tries again).
HMODULE BNGetResourceHandle();
// The module of the host program, found once.
HMODULE BNGetModuleHandle();

// The procedure of the three logon dialogs; the logon data arrives as the
// creation parameter.
INT_PTR CALLBACK LogonDialog(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// Fills the combo box with "<no environment>" (item data 0) and the named
// environments of the location (item data 1).
void BNFillEnvironmentListS(HWND hComboBox, const KSTCHAR_T* Location, DBCLEN cLocation);
// Selects the environment (empty: "<no environment>"), adding it when the
// list does not hold it.
void BNSetEnvironmentS(HWND hComboBox, const KSTCHAR_T* Environment, DBCLEN cEnvironment);
#endif
