// Placing windows: centring over the parent (or the desktop) inside the
// desktop, a window's rectangle relative to its parent's client area, and a
// move that does nothing when the window already stands there.
#pragma once

#include <windows.h>

namespace ks::gui {

void CenterWindow(HWND window);
// False when the window has no parent or a rectangle cannot be read; true
// without output when `rect` is null.
bool GetRelativeRect(HWND window, RECT* rect);
bool MoveWindowTo(HWND window, int x, int y, int width, int height, bool repaint);

}  // namespace ks::gui
