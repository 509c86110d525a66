// A container: any window turned into an ordered collection of items that
// several views (list views, tabs, trees, toolbars, menus) show at once.
// The container keeps only the order and the item addresses; each item
// names a window that supplies its text, icons and toolbar button when a
// view asks. Views are told of every change with the toolkit notification
// (message 0x8000) whose record is a KSCCONTAINERNOTIFY.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "lib/gui/window/notification.h"

// An item: the caller's record, which the container stores by address.
struct tagKSCCONTAINERITEM {
    HWND window;    // answers the item requests below
    LPARAM value1;  // passed back in every request (a toolbar controller
    LPARAM value2;  // keeps a command id and a button's address there)
};
using KSCCONTAINERITEM = tagKSCCONTAINERITEM;
using PKSCCONTAINERITEM = tagKSCCONTAINERITEM*;

// What a view is told with the toolkit notification: header {container, 0,
// code}, then the item's 1-based index, the item and the cookie the view was
// attached with (each field of the size of the notification's fields).
struct tagKSCCONTAINERNOTIFY {
    NMHDR header;
    INT_PTR index;
    PKSCCONTAINERITEM item;
    LPARAM cookie;
};
using KSCCONTAINERNOTIFY = tagKSCCONTAINERNOTIFY;
using PKSCCONTAINERNOTIFY = tagKSCCONTAINERNOTIFY*;

// The requests a view sends to an item window; each starts with a copy of
// the item.
struct tagKSCITEMTEXTREQUEST {
    KSCCONTAINERITEM item;
    char* buffer;
    int size;
};
struct tagKSCITEMBUTTONREQUEST {
    KSCCONTAINERITEM item;
    TBBUTTON* button;
};
struct tagKSCITEMICONREQUEST {
    KSCCONTAINERITEM item;
    int size;  // wanted size in pixels
};
using KSCITEMTEXTREQUEST = tagKSCITEMTEXTREQUEST;
using KSCITEMBUTTONREQUEST = tagKSCITEMBUTTONREQUEST;
using KSCITEMICONREQUEST = tagKSCITEMICONREQUEST;

namespace ks::gui {

// Messages to a container.
constexpr UINT kContainerAppend = 0x812C;   // lParam item; answers the new count
constexpr UINT kContainerAttach = 0x812D;   // wParam view, lParam cookie; 1 or 0
constexpr UINT kContainerDetach = 0x812E;   // wParam view
constexpr UINT kContainerCount = 0x812F;
constexpr UINT kContainerItemAt = 0x8130;   // wParam 1-based index
constexpr UINT kContainerClear = 0x8131;
constexpr UINT kContainerSelect = 0x8132;   // wParam view or 0, lParam index
constexpr UINT kContainerReplace = 0x8133;  // wParam index, lParam new item
constexpr UINT kContainerFocus = 0x8134;    // wParam view or 0, lParam index
constexpr UINT kContainerFind = 0x8135;     // lParam item; 1-based index or 0

// Messages to an item window.
constexpr UINT kItemText = 0x8064;    // wParam column, lParam KSCITEMTEXTREQUEST*
constexpr UINT kItemButton = 0x8065;  // lParam KSCITEMBUTTONREQUEST*
constexpr UINT kItemIcon = 0x8066;    // wParam kind, lParam KSCITEMICONREQUEST*

// Icon kinds of kItemIcon.
constexpr WPARAM kIconNormal = 0;
constexpr WPARAM kIconHot = 1;
constexpr WPARAM kIconDisabled = 2;

// Notification codes.
enum ContainerCode : UINT {
    kContainerCleared = 500,
    kItemInserted = 501,
    kItemReplacedNew = 502,
    kItemSelect = 503,
    kViewAttached = 504,
    kViewDetached = 505,
    kItemReplacedOld = 506,
    kItemFocus = 507,
};

// The record of a container notification, or null when `l` of a toolkit
// notification carries another kind of record.
const KSCCONTAINERNOTIFY* ContainerNotification(UINT message, LPARAM l);

// Makes `window` a container (once; a second call changes nothing).
void CreateContainer(HWND window);
bool IsContainer(HWND window);

// The 1-based index of `item` in `container`, -1 when either is null or the
// item is not there.
int ItemIndex(HWND container, const KSCCONTAINERITEM* item);
// The same after telling every view to select (focus) the item.
int SelectItem(HWND container, const KSCCONTAINERITEM* item);
int FocusItem(HWND container, const KSCCONTAINERITEM* item);

// The item's text of `column` into `buffer` (empty for a null item): asked
// with kItemText, and for column 0 with WM_GETTEXT when that gave nothing.
// Answers the text's length.
int ItemText(const KSCCONTAINERITEM* item, int column, char* buffer, int size);
// The icon the item window answers to WM_GETICON (`which`); 0 for none.
HICON ItemWindowIcon(const KSCCONTAINERITEM* item, WPARAM which);
// The item's icon: WM_GETICON (`which`, when not -1) and else kItemIcon
// (kind, size); 0 when it has none.
HICON ItemIcon(const KSCCONTAINERITEM* item, int which, WPARAM kind, int size);

}  // namespace ks::gui
