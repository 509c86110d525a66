// The editor's and the settings' dialogs as the File Descriptions page
// calls them.
#include "generator/schema/wizard/pages/dialogcalls.h"

namespace ks::defwiz {

bool EditFileDescriptionOf(HWND, const std::string&, const std::string&) { return false; }

void ShowSettingsDialog(HWND) {}

bool ConfirmUsePreferences(HWND) { return true; }

}  // namespace ks::defwiz
