// The tracking loop of pop-up windows.
#include "lib/gui/window/trackwindow.h"

namespace ks::gui {

namespace {

// Runs a message loop for a pop-up window and returns a code for what ended it. Each message is
// tested for an end condition before it is dispatched, so the key or press that ends the loop does
// not reach its window from here.
bool IsButtonPress(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

bool InsideTracked(HWND tracked, HWND target) {
    return target == tracked || (target != nullptr && IsChild(tracked, target));
}

}  // namespace

int TrackWindow(HWND window) {
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    // Inside the loop -1 means "go on"; it is also the answer when the loop condition itself
    // fails.
    int result = -1;
    MSG msg{};
    BOOL got = 0;
    // GetMessage gives 0 for WM_QUIT and -1 for an error, so only 1 continues.
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) == 1 && msg.message != WM_CANCELMODE) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
            result = 1;
        } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            result = 0;
        } else if (IsButtonPress(msg.message) && !InsideTracked(window, msg.hwnd)) {
            result = 2;
        }
        if (result != -1) {
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // After an error `msg` holds no new message, so nothing may be posted from it.
    if (got != -1 && (IsButtonPress(msg.message) || msg.message == WM_QUIT)) {
        // The outside press reaches its target, the quit the main loop.
        if (msg.message == WM_QUIT) {
            // GetMessage has taken the quit off the queue; posting it again keeps its exit code.
            PostQuitMessage(static_cast<int>(msg.wParam));
        } else {
            PostMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        }
    }
    return result;
}

}  // namespace ks::gui
