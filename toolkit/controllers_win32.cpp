// The exports of the toolbar view, the controllers and the container menus.
#include "lib/base/platform/entryguard.h"
#include "lib/gui/controllers/controllers.h"
#include "toolkit/uiparts.h"

// Gives the container toolbar, controller and menu functions of ks::gui a __stdcall entry point.
// Each export makes one ks::gui call inside ks::GuardEntry, whose first argument has the export's
// return type, and hands the caller's arguments on unchecked. Nothing is stored here.
int WINAPI KSCCreateContainerToolbarS(HWND hwndToolbar) {
    return ks::GuardEntry(1, [&] {
        ks::gui::CreateContainerToolbar(hwndToolbar);
        return 1;
    });
}

HWND WINAPI KSCCreateContainerToolbarControllerS(HWND hwndOwner, int nButtons, const TBBUTTON* pButtons,
                                                 DWORD dwStyle) {
    return ks::GuardEntry(static_cast<HWND>(nullptr), [&] {
        return ks::gui::CreateToolbarController(hwndOwner, nButtons, pButtons, dwStyle);
    });
}

HWND WINAPI KSCCreateContainerMenuControllerS(HWND hwndOwner, HMENU hMenu, DWORD dwStyle) {
    return ks::GuardEntry(static_cast<HWND>(nullptr),
                          [&] { return ks::gui::CreateMenuController(hwndOwner, hMenu, dwStyle); });
}

// Gives 1 whatever SetControllerMenu does: its outcome is not looked at, and the guard's value is
// 1 as well, so the result is no test of success.
int WINAPI KSCSetControllerMenuS(HWND hwndController, HMENU hMenu) {
    return ks::GuardEntry(1, [&] {
        ks::gui::SetControllerMenu(hwndController, hMenu);
        return 1;
    });
}

// Shares ContainerMenu with KSCCreateContainerSubMenuS; only the flag differs, true here and false
// there.
HMENU WINAPI KSCCreateContainerMenuS(HWND hwndContainer) {
    return ks::GuardEntry(static_cast<HMENU>(nullptr), [&] { return ks::gui::ContainerMenu(hwndContainer, true); });
}

HMENU WINAPI KSCCreateContainerSubMenuS(HWND hwndContainer) {
    return ks::GuardEntry(static_cast<HMENU>(nullptr), [&] { return ks::gui::ContainerMenu(hwndContainer, false); });
}

BOOL WINAPI KSCDeleteContainerMenuS(HMENU hMenu) {
    return ks::GuardEntry(FALSE, [&] { return ks::gui::DeleteContainerMenu(hMenu); });
}
