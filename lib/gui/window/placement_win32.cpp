// Centring and moving windows.
#include "lib/gui/window/placement.h"

namespace ks::gui {

// Centres windows by their screen rectangles and moves them in coordinates relative to the
// parent's client area. MoveWindowTo reads the present position through GetRelativeRect, so it
// fails without moving anything when the window has no parent.
void CenterWindow(HWND window) {
    HWND reference = GetParent(window);
    if (reference == nullptr) {
        reference = GetDesktopWindow();
    }
    RECT own{}, ref{}, desktop{};
    GetWindowRect(window, &own);
    GetWindowRect(reference, &ref);
    GetWindowRect(GetDesktopWindow(), &desktop);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    // A window 300 high over a reference from 200 to 800 gets ((600 - 300) >> 1) + 200 = 350.
    int top = ((ref.bottom - ref.top - height) >> 1) + ref.top;
    int left = ((ref.right - ref.left - width) >> 1) + ref.left;
    if (top + height > desktop.bottom) {
        top = desktop.bottom - height;
    }
    if (left + width > desktop.right) {
        left = desktop.right - width;
    }
    // These limits come last: a window larger than the desktop keeps its top left corner visible
    // and runs over at the right or bottom.
    if (left < 0) {
        left = 0;
    }
    if (top < 0) {
        top = 0;
    }
    MoveWindow(window, left, top, width, height, TRUE);
}

bool GetRelativeRect(HWND window, RECT* rect) {
    HWND parent = GetParent(window);
    POINT origin{0, 0};
    RECT own{};
    if (parent == nullptr || !ClientToScreen(parent, &origin) || !GetWindowRect(window, &own)) {
        return false;
    }
    if (rect != nullptr) {
        *rect = own;
        // With the client origin at (100, 50), a window at (130, 90) comes out at (30, 40), its
        // size unchanged.
        OffsetRect(rect, -origin.x, -origin.y);
    }
    return true;
}

bool MoveWindowTo(HWND window, int x, int y, int width, int height, bool repaint) {
    RECT now{};
    if (!GetRelativeRect(window, &now)) {
        return false;
    }
    if (now.left == x && now.top == y && now.right - now.left == width && now.bottom - now.top == height) {
        return true;
    }
    return MoveWindow(window, x, y, width, height, repaint ? TRUE : FALSE) != FALSE;
}

}  // namespace ks::gui
