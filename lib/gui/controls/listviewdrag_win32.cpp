// List-view drag helpers.
#include "lib/gui/controls/listviewdrag.h"

#include <commctrl.h>

namespace ks::gui {

namespace {

// The cursor relative to the list view's window rectangle.
POINT CursorIn(HWND list) {
    POINT cursor{};
    GetCursorPos(&cursor);
    RECT rect{};
    GetWindowRect(list, &rect);
    return {cursor.x - rect.left, cursor.y - rect.top};
}

void ClearState(HWND list, UINT next, UINT state) {
    for (;;) {
        const LRESULT item = SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), next);
        if (item < 0) {
            return;
        }
        LVITEMA change{};
        change.stateMask = state;
        change.state = 0;
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&change));
        const LRESULT again = SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), next);
        if (again == item) {
            return;  // the list view keeps the state: never loop for ever
        }
    }
}

}  // namespace

LRESULT ListViewDragScroll(HWND list) {
    LVHITTESTINFO hit{};
    hit.pt = CursorIn(list);
    SendMessageA(list, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    // In report view the sub-item hit test never says "above" (only
    // "below"): a point above the list's window is above all the same, or
    // a drag could never scroll back up.
    if ((hit.flags & LVHT_ABOVE) != 0 || hit.pt.y < 0) {
        return SendMessageA(list, LVM_SCROLL, 0, -16);
    }
    if ((hit.flags & LVHT_BELOW) != 0) {
        return SendMessageA(list, LVM_SCROLL, 0, 16);
    }
    return 0;
}

void ListViewClearSelection(HWND list) {
    ClearState(list, LVNI_DROPHILITED, LVIS_DROPHILITED);
    ClearState(list, LVNI_SELECTED, LVIS_SELECTED);
    ClearState(list, LVNI_FOCUSED, LVIS_FOCUSED);
}

void ListViewDragSelect(HWND list) {
    SetFocus(list);
    ListViewClearSelection(list);
    LVHITTESTINFO hit{};
    hit.pt = CursorIn(list);
    const LRESULT item = SendMessageA(list, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (item >= 0 && (hit.flags & LVHT_ONITEMLABEL) != 0) {
        LVITEMA change{};
        change.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        change.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&change));
    }
}

}  // namespace ks::gui
