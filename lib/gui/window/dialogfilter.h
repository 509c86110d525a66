// Keyboard navigation of registered modeless dialogs while a modal loop
// runs: a WH_MSGFILTER hook of the thread that installs it offers each
// dialog message to the registered dialogs in order.
#pragma once

#include <windows.h>

namespace ks::gui {

bool InstallDialogFilter();
void RemoveDialogFilter();
void RegisterDialog(HWND dialog);  // once: a second registration keeps one entry
void UnregisterDialog(HWND dialog);
bool IsDialogRegistered(HWND dialog);

}  // namespace ks::gui
