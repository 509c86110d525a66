// The subclass chain and the layout engine.
#include "lib/base/platform/entryguard.h"
#include "lib/gui/layout/layout.h"
#include "lib/gui/window/subclass.h"
#include "toolkit/uiparts.h"

// Hands subclassing and layout requests straight to ks::gui, running each call as a lambda inside
// one of the guard helpers. Functions that return a value also give the guard a zero to go with
// the lambda; the void ones give it the lambda alone.
void WINAPI KSCSubclassWindowS(HWND hwnd, WNDPROC pfnSubclassProc) {
    ks::GuardVoidEntry([&] { ks::gui::SubclassWindow(hwnd, pfnSubclassProc); });
}

LRESULT WINAPI KSCPrevWindowProcS(WNDPROC pfnSubclassProc, HWND hwnd, UINT uMsg, WPARAM wParam,
                                  LPARAM lParam) {
    // LRESULT is wider than int on 64-bit Windows, so the zero is typed to match what the lambda
    // returns.
    return ks::GuardEntry(LRESULT{0}, [&] {
        return ks::gui::PrevWindowProc(pfnSubclassProc, hwnd, uMsg, wParam, lParam);
    });
}

int WINAPI KSCSubclassWindowIconS(HWND hwnd) {
    // The 1 is produced after SubclassWindowIcon has come back, which keeps it distinct from the 0
    // given to the guard.
    return ks::GuardEntry(0, [&] {
        ks::gui::SubclassWindowIcon(hwnd);
        return 1;
    });
}

int WINAPI KSCSubclassWindowTextS(HWND hwnd) {
    return ks::GuardEntry(0, [&] {
        ks::gui::SubclassWindowText(hwnd);
        return 1;
    });
}

void WINAPI KSCMakeLayoutWindow(HWND hwndParent) {
    ks::GuardVoidEntry([&] { ks::gui::MakeLayoutWindow(hwndParent); });
}

void WINAPI KSCSetLayoutAnchor(HWND hwnd, std::int32_t lAnchors) {
    ks::GuardVoidEntry([&] { ks::gui::SetLayoutAnchor(hwnd, lAnchors); });
}

void WINAPI KSCSetLayoutDock(HWND hwnd, std::int32_t lDock) {
    ks::GuardVoidEntry([&] { ks::gui::SetLayoutDock(hwnd, lDock); });
}

void WINAPI KSCSetLayoutLocation(HWND hwnd, const std::int32_t* pLocation) {
    ks::GuardVoidEntry([&] { ks::gui::SetLayoutLocation(hwnd, pLocation); });
}

void WINAPI KSCSetLayoutSize(HWND hwnd, const std::int32_t* pSize) {
    ks::GuardVoidEntry([&] { ks::gui::SetLayoutSize(hwnd, pSize); });
}
