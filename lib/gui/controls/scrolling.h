// Scroll bars over content made of child windows: bars shown where the
// client area is smaller than the content, and the children moved by line,
// page or thumb with the bar.
#pragma once

#include <windows.h>

namespace ks::gui {

void SetScrollBars(HWND window, int min_width, int min_height, int* width, int* height);
// The handler of WM_HSCROLL and WM_VSCROLL; other messages do nothing.
void ScrollWindowChildren(HWND window, UINT message, WPARAM w, LPARAM l);

}  // namespace ks::gui
