// The split window: two adopted panes side by side or one above the other,
// divided by a bar kept as a percentage and moved with the arrow keys or by
// dragging (a dark slider shows where the bar will go). The panes are
// given back to their former parents when the split window is closed.
#pragma once

#include <windows.h>

#define KSC_SPLIT_WINDOW_CLASS "KSCSplitWindow"
#define KS_SPLIT_HBAR_CLASS "KSSplitHBar"
#define KS_SPLIT_VBAR_CLASS "KSSplitVBar"
#define KS_SPLIT_HSLIDER_CLASS "KSSplitHSlider"
#define KS_SPLIT_VSLIDER_CLASS "KSSplitVSlider"

namespace ks::gui {

// Style bits of the split window.
constexpr DWORD kSplitStacked = 0x0001;
constexpr DWORD kSplitCollapse = 0x0002;
constexpr DWORD kSplitNoBar = 0x0004;

// Its messages: bar thickness, position in percent, pane (wParam 0 or 1).
constexpr UINT kSplitSetThickness = 0x8258;
constexpr UINT kSplitSetPosition = 0x8259;
constexpr UINT kSplitSetPane = 0x825A;

// Cursor resources of the bars of side-by-side and of stacked panes.
constexpr int kSplitCursorSideBySide = 8000;
constexpr int kSplitCursorStacked = 8001;

// Registers the five classes with `instance` (its cursors come from there);
// false at the first that fails. Once only: a second call answers true.
bool InitSplitWindow(HINSTANCE instance);
void TerminateSplitWindow(HINSTANCE instance);
HWND CreateSplitWindow(HINSTANCE instance, HWND parent, DWORD style, int thickness, int percent);

// The bar's and slider's procedures (splitbar_win32.cpp).
LRESULT CALLBACK SplitBarProc(HWND bar, UINT message, WPARAM w, LPARAM l);
LRESULT CALLBACK SplitSliderProc(HWND slider, UINT message, WPARAM w, LPARAM l);

}  // namespace ks::gui
