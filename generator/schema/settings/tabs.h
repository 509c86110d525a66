// The dialog procedures of the Settings dialog's three tabs. Each takes the
// SettingsContext as its creation parameter, reads its values when it is
// made and stores them on kSaveSettingsTab.
#pragma once

#include <windows.h>

namespace ks::schema::settings {

INT_PTR CALLBACK TypeMappingsTabProc(HWND tab, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK SqlSettingsTabProc(HWND tab, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK CobolSettingsTabProc(HWND tab, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace ks::schema::settings
