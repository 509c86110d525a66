// A modal loop for a pop-up window: it ends on Enter (1), Escape (0), a
// button press outside the window and its children (2, and the press is
// delivered afterwards), or WM_QUIT and WM_CANCELMODE (-1).
#pragma once

#include <windows.h>

namespace ks::gui {

int TrackWindow(HWND window);

}  // namespace ks::gui
