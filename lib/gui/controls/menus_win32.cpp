// Menu helpers.
#include "lib/gui/controls/menus.h"

#include <commctrl.h>

#include <atomic>

namespace ks::gui {

namespace {

// Edits menu items in place and runs the context menu of list views. ListViewContextMenu takes
// this flag so that one such menu is up at a time, marks the present view, waits for the choice,
// takes the mark off and, for a view command, changes the list view's style through kViews.
std::atomic<bool> context_menu_up{false};

// The view types in the order of their commands (kViewLargeIcons first).
constexpr LONG kViews[] = {LVS_ICON, LVS_SMALLICON, LVS_LIST, LVS_REPORT};

UINT CommandOfView(LONG view) {
    for (UINT i = 0; i < 4; ++i) {
        if (kViews[i] == view) {
            // Style values do not follow the command order: LVS_REPORT is 1, but stands at
            // position 3 and gives 7103.
            return kViewLargeIcons + i;
        }
    }
    return kViewLargeIcons;
}

// Clears the flag on every way out.
struct MenuUp {
    ~MenuUp() { context_menu_up.store(false); }
};

}  // namespace

// Both menus then hold the same pop-up, and DestroyMenu on either destroys it, so remove it from
// one first.
bool AppendSubMenu(HMENU menu, HMENU source) {
    MENUITEMINFOA separator{};
    separator.cbSize = sizeof separator;
    separator.fMask = MIIM_TYPE;
    separator.fType = MFT_SEPARATOR;
    InsertMenuItemA(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &separator);
    char text[128] = {};
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_TYPE | MIIM_SUBMENU;
    item.dwTypeData = text;
    item.cch = sizeof text;
    GetMenuItemInfoA(source, 0, TRUE, &item);
    InsertMenuItemA(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &item);
    return true;
}

void CheckMenuRadioItem(HMENU menu, UINT id, bool checked) {
    char text[128] = {};
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_TYPE | MIIM_CHECKMARKS | MIIM_STATE;
    // MIIM_TYPE writes the text back along with the type, so it must be read first or be lost.
    item.dwTypeData = text;
    item.cch = sizeof text;
    if (!GetMenuItemInfoA(menu, id, FALSE, &item)) {
        return;
    }
    if (checked) {
        item.fType |= MFT_RADIOCHECK;
        item.fState |= MFS_CHECKED;
    } else {
        item.fType &= ~MFT_RADIOCHECK;
        item.fState &= ~MFS_CHECKED;
    }
    SetMenuItemInfoA(menu, id, FALSE, &item);
}

int ListViewContextMenu(HWND list, HMENU menu, POINT point) {
    if (context_menu_up.exchange(true)) {
        return -1;
    }
    // Made only once the flag is won, so a refused call does not clear it for the menu that is up.
    MenuUp up;
    const LONG style = GetWindowLongA(list, GWL_STYLE);
    const UINT shown = CommandOfView(style & LVS_TYPEMASK);
    CheckMenuRadioItem(menu, shown, true);
    const UINT command = static_cast<UINT>(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD | TPM_BOTTOMALIGN,
                                                          point.x, point.y, 0, list, nullptr));
    // A mark left here would stand beside the next one after the view changes.
    CheckMenuRadioItem(menu, shown, false);
    if (command >= kViewLargeIcons && command <= kViewDetails) {
        STYLESTRUCT change{static_cast<DWORD>(style),
                           static_cast<DWORD>((style & ~LVS_TYPEMASK) | kViews[command - kViewLargeIcons])};
        SetWindowLongA(list, GWL_STYLE, static_cast<LONG>(change.styleNew));
        SendMessageA(list, WM_STYLECHANGED, GWL_STYLE, reinterpret_cast<LPARAM>(&change));
        return -1;
    }
    return static_cast<int>(command);
}

}  // namespace ks::gui
