// Chained subclassing: a procedure installed once per window keeps the one
// it replaced in a window property named after itself, and passes messages
// on through PrevWindowProc. The holders keep icons and a text for windows
// that do not show them. Every property and copy goes when the window is
// destroyed (WM_NCDESTROY).
#pragma once

#include <windows.h>

#include <string>

namespace ks::gui {

// "KSCSubclassProc" and the procedure's address in decimal.
std::string SubclassPropertyName(WNDPROC proc);

void SubclassWindow(HWND window, WNDPROC proc);
LRESULT PrevWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM w, LPARAM l);
void SubclassWindowIcon(HWND window);
void SubclassWindowText(HWND window);

}  // namespace ks::gui
