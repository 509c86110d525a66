// The dialogs the File Descriptions page opens that other parts of the
// generator own: the file-description editor, the Settings dialog and the
// Use-Preferences dialog, each called with the program's state.
#pragma once

#include <windows.h>

#include <string>

namespace ks::defwiz {

// True when the editor changed the file description.
bool EditFileDescriptionOf(HWND owner, const std::string& descriptor, const std::string& record);
void ShowSettingsDialog(HWND owner);
// True when the user confirmed the preferences (OK).
bool ConfirmUsePreferences(HWND owner);

}  // namespace ks::defwiz
