// The file list (a list view filled on a thread of its own for each path
// it is given, sorted by kind and name) and the file browser (a directory
// tree and a file list in a split window, kept in step, reporting the
// chosen file to its parent).
#pragma once

#include <windows.h>

#define KSC_FILE_LIST_CLASS "KSCFileList"
#define KSC_FILE_BROWSER_CLASS "KSCFileBrowser"

namespace ks::gui {

// The file list's list view (answer of the file list).
constexpr UINT kGetListView = 0x81F4;

// Notifications of the file list: fields entry text, item type.
constexpr int kListOpened = 300;    // an entry that is not a file was double-clicked
constexpr int kFileOpened = 301;    // a file was double-clicked
constexpr int kFileDragging = 302;  // a file is about to be dragged: yes starts the drag
// Notifications of the file browser: fields directory, file name.
constexpr int kFileChosen = 400;
constexpr int kBrowserDragging = 401;  // yes starts the drag

// The view menu of the file list and the texts of its columns and kinds.
constexpr int kViewMenu = 7002;
constexpr UINT kNameColumnText = 9201;
constexpr UINT kTypeColumnText = 9202;
constexpr UINT kFirstKindText = 9300;  // + entry type
constexpr UINT kTreeCaptionText = 9102;
constexpr UINT kListCaptionText = 9103;
constexpr int kDragCursor = 8002;

bool InitFileList(HINSTANCE instance, const char* title);
void TerminateFileList(HINSTANCE instance);
HWND CreateFileList(HINSTANCE instance, HWND parent, DWORD style);
// Lists `path` (null: the drives), superseding the listing under way.
void SetFileListPath(HWND list, const char* path);

bool InitFileBrowser(HINSTANCE instance);
void TerminateFileBrowser(HINSTANCE instance);
HWND CreateFileBrowser(HINSTANCE instance, HWND parent);

}  // namespace ks::gui
