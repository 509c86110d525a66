// The list, tab and tree views of containers: existing common controls made
// views of the containers they are attached to (kContainerAttach with the
// control and a cookie; the tree takes the cookie as the node under which
// the items appear). Each keeps one row, tab or node per item, with the
// item's text and icon, following every change it is told of.
#pragma once

#include <windows.h>

#include "lib/gui/containers/container.h"

namespace ks::gui {

// What a hit test found: the container and the item (either may be unwanted).
struct ItemHit {
    HWND* container = nullptr;
    PKSCCONTAINERITEM* item = nullptr;
};
// When `item` is in `container`: fills `hit` and answers true.
bool ReportHit(HWND container, PKSCCONTAINERITEM item, ItemHit hit);

// List views: large (32) and small (16) icons, the item text in column 0 and
// the item's texts of the other columns.
void CreateContainerList(HWND list);
int ContainerListRow(HWND list, const KSCCONTAINERITEM* item);  // 0-based, -1
// Turn a list view's WM_NOTIFY into its container and item: a click on a row
// (NM_CLICK; `column` gets the sub-item hit), a newly focused row
// (LVN_ITEMCHANGED, or NM_CLICK on a selection), a double click (NM_DBLCLK).
bool IsContainerListClicked(HWND list, UINT message, LPARAM l, ItemHit hit, int* column);
bool IsContainerListFocused(HWND list, UINT message, LPARAM l, ItemHit hit);
bool IsContainerListSelected(HWND list, UINT message, LPARAM l, ItemHit hit);

// Tab controls: one tab per item with its text and small icon. A dialog tab
// also shows the selected item's window as its page.
void CreateContainerTab(HWND tab);
void CreateContainerDialogTab(HWND tab);
bool IsContainerTabSelected(HWND tab, UINT message, LPARAM l, ItemHit hit);

// Tree views: the items under the attachment's node; an item whose window is
// itself a container shows that container's items under its own node.
void CreateContainerTree(HWND tree);

}  // namespace ks::gui
