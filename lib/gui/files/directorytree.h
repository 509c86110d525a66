// The directory tree: a root item for the root path it is given and, the
// first time an item is expanded, the drives, servers, shares, folders and
// connections the browser lists for it, listed on a thread of its own. Each
// change of selection is reported to the parent (code 200) with the item's
// display, directory and listing paths.
#pragma once

#include <windows.h>
#include <commctrl.h>

#define KSC_DIRECTORY_TREE_CLASS "KSCDirectoryTree"

namespace ks::gui {

// Sets the root (lParam: the path, null or empty for the drives); answers 1.
constexpr UINT kSetRoot = 0x80C8;
// Selection changed: fields item, display path, directory path, listing path.
constexpr int kTreeSelected = 200;
// The pop-up menu of an item, and its command.
constexpr int kDirectoryMenu = 7001;
constexpr UINT kRefreshCommand = 7104;

// The texts of the network and connections entries and of an empty root.
constexpr UINT kNetworkText = 9100;
constexpr UINT kConnectionsText = 9101;
constexpr UINT kDrivesRootText = 9309;

// `title` heads the boxes of a listing's messages.
bool InitDirectoryTree(HINSTANCE instance, const char* title);
void TerminateDirectoryTree(HINSTANCE instance);
HWND CreateDirectoryTree(HINSTANCE instance, HWND parent, DWORD style);
// Selects the child of `parent` named `name`, now or as soon as its listing
// brings it.
void SelectDirectoryTreeChild(HWND tree, HTREEITEM parent, const char* name);

}  // namespace ks::gui
