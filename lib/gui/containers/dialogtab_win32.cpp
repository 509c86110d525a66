// The dialog tab: a tab view that shows the selected item's window as its
// page (a child of the tab, usually a modeless dialog) in the display area,
// registered for dialog keys, and reached with the Tab key.
#include <commctrl.h>

#include "lib/base/platform/entryguard.h"
#include "lib/gui/containers/tabview.h"
#include "lib/gui/containers/views.h"
#include "lib/gui/window/dialogfilter.h"

namespace ks::gui {

namespace {

// Shows one page at a time over a tab control, with the current page kept in the TabData record of
// the tab view beneath. DialogTabProc sees messages before that tab view: a kItemSelect
// notification leads to SwitchPage, while size and visibility changes are carried over to the
// page. SizePage works in the tab's own coordinates, so a tab at (100,50)-(400,250) starts from
// (0,0)-(300,200) before the tab row is taken off.
void SizePage(HWND tab, HWND page) {
    if (page == nullptr) {
        return;
    }
    RECT area;
    GetWindowRect(tab, &area);
    OffsetRect(&area, -area.left, -area.top);
    TabCtrl_AdjustRect(tab, FALSE, &area);
    SetWindowPos(page, nullptr, area.left, area.top, area.right - area.left - 2, area.bottom - area.top - 2,
                 SWP_NOZORDER | SWP_SHOWWINDOW);
}

// The old page loses its dialog keys before it is hidden, and the new one is sized before the
// final show. A null item leaves the tab without a page.
void SwitchPage(HWND tab, TabData& data, const KSCCONTAINERITEM* item) {
    if (data.page != nullptr) {
        UnregisterDialog(data.page);
        ShowWindow(data.page, SW_HIDE);
    }
    data.page = item == nullptr ? nullptr : item->window;
    if (data.page != nullptr) {
        RegisterDialog(data.page);
        SizePage(tab, data.page);
        ShowWindow(data.page, SW_SHOW);
    }
}

// True when the message is consumed (`result` then holds the answer).
bool HandleDialogTab(HWND tab, TabData& data, UINT message, WPARAM w, LPARAM l, LRESULT& result);

LRESULT CALLBACK DialogTabProc(HWND tab, UINT message, WPARAM w, LPARAM l) {
    return GuardEntry(LRESULT{0}, [&] {
        LRESULT result = 0;
        if (TabData* data = TabOf(tab); data != nullptr && HandleDialogTab(tab, *data, message, w, l, result)) {
            return result;
        }
        return PrevWindowProc(DialogTabProc, tab, message, w, l);
    });
}

bool HandleDialogTab(HWND tab, TabData& data, UINT message, WPARAM w, LPARAM l, LRESULT& result) {
    switch (message) {
    case WM_GETDLGCODE:
        // Without DLGC_WANTTAB the surrounding dialog would use up the Tab key, and WM_KEYDOWN
        // below would not see it.
        result = PrevWindowProc(DialogTabProc, tab, message, w, l) | DLGC_WANTTAB;
        return true;
    case WM_CREATE:
    case WM_SIZE:
        SizePage(tab, data.page);
        return false;
    case WM_SHOWWINDOW:
        if (data.page != nullptr) {
            ShowWindow(data.page, w != 0 ? SW_SHOW : SW_HIDE);
        }
        return false;
    case WM_KEYDOWN:
        if (w != VK_TAB) {
            return false;
        }
        // WM_NEXTDLGCTL reads its arguments in two ways: with lParam 0, wParam 1 means the
        // previous control, here in the parent; with lParam 1, wParam is the control to focus,
        // here the page's first tab stop.
        if (GetKeyState(VK_SHIFT) < 0) {
            PostMessageA(GetParent(tab), WM_NEXTDLGCTL, 1, 0);
        } else if (data.page != nullptr) {
            PostMessageA(data.page, WM_NEXTDLGCTL,
                         reinterpret_cast<WPARAM>(GetNextDlgTabItem(data.page, nullptr, FALSE)), 1);
        }
        result = 0;
        return true;
    case WM_DESTROY:
        if (data.page != nullptr) {
            UnregisterDialog(data.page);
        }
        return false;
    default:
        // The notification is still passed on, so the tab view beneath also handles the selection.
        if (const KSCCONTAINERNOTIFY* n = ContainerNotification(message, l); n != nullptr && n->header.code == kItemSelect) {
            SwitchPage(tab, data, n->item);
        }
        return false;
    }
}

}  // namespace

void CreateContainerDialogTab(HWND tab) {
    CreateContainerTab(tab);
    if (TabOf(tab) != nullptr) {
        SubclassWindow(tab, DialogTabProc);
    }
}

}  // namespace ks::gui
