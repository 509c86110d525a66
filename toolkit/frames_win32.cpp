// The exports of the menu window, the button bar and the application window.
#include "lib/base/platform/entryguard.h"
#include "lib/gui/frames/frames.h"
#include "toolkit/module.h"
#include "toolkit/uiparts.h"

// Exports the menu window, the button bar and the application window in the same pattern: an init
// function, a create function that takes the toolkit's module instance, and functions that add
// entries to the window created. The create functions do not run the init functions, so start-up
// is a separate call, made here or through KSCInitControlsS.
int WINAPI KSCInitMenuS() {
    return ks::GuardEntry(0, [] { return ks::gui::InitMenuWindow(ks::toolkit::ModuleInstance()) ? 1 : 0; });
}

HWND WINAPI KSCCreateMenuS(HWND hwndParent, HMENU hMenu) {
    return ks::GuardEntry(static_cast<HWND>(nullptr), [&] {
        return ks::gui::CreateMenuWindow(ks::toolkit::ModuleInstance(), hwndParent, hMenu);
    });
}

int WINAPI KSCAppendMenuS(HWND hwndMenu, PKSCMENUITEM pItem) {
    return ks::GuardEntry(0, [&] { return ks::gui::AppendMenuEntry(hwndMenu, pItem) ? 1 : 0; });
}

// The button bar, like the menu window, has no terminate export of its own; TerminateControls ends
// both through the module table.
int WINAPI KSCInitButtonBarS() {
    return ks::GuardEntry(0, [] { return ks::gui::InitButtonBar(ks::toolkit::ModuleInstance()) ? 1 : 0; });
}

HWND WINAPI KSCCreateButtonBarS(HWND hwndParent) {
    return ks::GuardEntry(static_cast<HWND>(nullptr),
                          [&] { return ks::gui::CreateButtonBar(ks::toolkit::ModuleInstance(), hwndParent); });
}

// pButton is handed on without a null test, unlike the drag info in KSCBeginDragS; 1 or 0 is
// AppendButton's own answer.
int WINAPI KSCAppendButtonS(HWND hwndBar, PKSCBUTTON pButton) {
    return ks::GuardEntry(0, [&] { return ks::gui::AppendButton(hwndBar, pButton) ? 1 : 0; });
}

int WINAPI KSCInitApplWindowS() {
    return ks::GuardEntry(0, [] { return ks::gui::InitApplWindow(ks::toolkit::ModuleInstance()) ? 1 : 0; });
}

// Gives 1 in every case, since TerminateApplWindow's outcome is not examined.
int WINAPI KSCTerminateApplWindowS() {
    return ks::GuardEntry(1, [] {
        ks::gui::TerminateApplWindow(ks::toolkit::ModuleInstance());
        return 1;
    });
}

HWND WINAPI KSCCreateApplWindowS(HWND hwndParent, DWORD dwFlags) {
    return ks::GuardEntry(static_cast<HWND>(nullptr), [&] {
        return ks::gui::CreateApplWindow(ks::toolkit::ModuleInstance(), hwndParent, dwFlags);
    });
}

HWND WINAPI KSCGetApplWindowS(HWND hwndAppl, int nPart) {
    return ks::GuardEntry(static_cast<HWND>(nullptr), [&] { return ks::gui::ApplWindowPart(hwndAppl, nPart); });
}

int WINAPI KSCAddApplWindowMenuS(HWND hwndAppl, HWND hwndMenu) {
    return ks::GuardEntry(0, [&] { return ks::gui::AddApplWindowMenu(hwndAppl, hwndMenu) ? 1 : 0; });
}
