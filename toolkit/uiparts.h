// The exports of uiparts32, the window toolkit. On Windows they are
// exported only under their decorated names ("_KSCCenterWindowS@4"); the
// declarations here are the functions behind them.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "lib/dbc/messages/types.h"
#include "lib/gui/containers/container.h"
#include "lib/gui/files/dragtrack.h"
#include "lib/gui/frames/frames.h"
#include "lib/gui/window/windowclasses.h"

// What the selection dialogs are asked: the caption (null or blank keeps
// the dialog's own), the path they start at, and the caller's buffer for
// the chosen path with its size in characters, the NUL included.
struct tagKSCSELECTDIRECTORY {
    const char* pszTitle;
    const char* pszInitialPath;
    char* pszPath;
    std::int32_t cPathMax;
};
using KSCSELECTDIRECTORY = tagKSCSELECTDIRECTORY;
using PKSCSELECTDIRECTORY = tagKSCSELECTDIRECTORY*;
using KSCSELECTFILE = tagKSCSELECTDIRECTORY;
using PKSCSELECTFILE = tagKSCSELECTDIRECTORY*;

extern "C" {

// Start-up, shutdown and miscellaneous window functions.
int WINAPI KSCInitControlsS();
int WINAPI KSCTerminateControlsS();
int WINAPI KSCInitMiscS();
int WINAPI KSCTerminateMiscS();
void WINAPI KSCDisplayMsgQueueS(HWND hwndOwner, DBCHANDLE hMsgQueue);
void WINAPI KSCSetMessageTitleS(const char* pszTitle);
void WINAPI KSCCenterWindowS(HWND hwnd);
BOOL WINAPI KSCGetRelativeRectS(HWND hwnd, RECT* pRect);
BOOL WINAPI KSCMoveWindowS(HWND hwnd, int x, int y, int cx, int cy, BOOL bRepaint);
void WINAPI KSCRegisterDialogS(HWND hwndDialog);
void WINAPI KSCUnregisterDialogS(HWND hwndDialog);
int WINAPI KSCAppendSubMenuS(HMENU hMenu, HMENU hSourceMenu);
int WINAPI KSCTrackWindowS(HWND hwnd);
void WINAPI KSCSetScrollBarsS(HWND hwnd, int cxMin, int cyMin, int* pcx, int* pcy);
void WINAPI KSCScrollWindowS(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI KSCListViewDragScrollS(HWND hwndListView);
void WINAPI KSCListViewClearSelectionS(HWND hwndListView);
void WINAPI KSCListViewDragSelectS(HWND hwndListView);

// Subclass chain.
void WINAPI KSCSubclassWindowS(HWND hwnd, WNDPROC pfnSubclassProc);
LRESULT WINAPI KSCPrevWindowProcS(WNDPROC pfnSubclassProc, HWND hwnd, UINT uMsg, WPARAM wParam,
                                  LPARAM lParam);
int WINAPI KSCSubclassWindowIconS(HWND hwnd);
int WINAPI KSCSubclassWindowTextS(HWND hwnd);

// Layout engine.
void WINAPI KSCMakeLayoutWindow(HWND hwndParent);
void WINAPI KSCSetLayoutAnchor(HWND hwnd, std::int32_t lAnchors);
void WINAPI KSCSetLayoutDock(HWND hwnd, std::int32_t lDock);
void WINAPI KSCSetLayoutLocation(HWND hwnd, const std::int32_t* pLocation);
void WINAPI KSCSetLayoutSize(HWND hwnd, const std::int32_t* pSize);

// Split window.
int WINAPI KSCInitSplitWindowS();
int WINAPI KSCTerminateSplitWindowS();
HWND WINAPI KSCCreateSplitWindowS(HWND hwndParent, DWORD dwStyle, int cxBar, int nPercent);
int WINAPI KSCSetSplitWindowFirstS(HWND hwndSplit, HWND hwndPane);
int WINAPI KSCSetSplitWindowSecondS(HWND hwndSplit, HWND hwndPane);
int WINAPI KSCSetSplitWindowSliderPosS(HWND hwndSplit, int nPercent);

// Selection dialogs.
int WINAPI KSCSelectDirectoryS(HWND hwndOwner, PKSCSELECTDIRECTORY pRequest);
int WINAPI KSCSelectFileS(HWND hwndOwner, PKSCSELECTFILE pRequest);

// Directory tree.
int WINAPI KSCInitDirectoryTreeS();
int WINAPI KSCTerminateDirectoryTreeS();
HWND WINAPI KSCCreateDirectoryTreeS(HWND hwndParent, DWORD dwStyle);
int WINAPI KSCSelectDirectoryTreeChildS(HWND hwndTree, HTREEITEM hParent, const char* pszName);

// File list, file browser, drag tracking.
int WINAPI KSCInitFileListS();
int WINAPI KSCTerminateFileListS();
HWND WINAPI KSCCreateFileListS(HWND hwndParent, DWORD dwStyle);
int WINAPI KSCSetFileListPathS(HWND hwndList, const char* pszPath);
int WINAPI KSCInitFileBrowserS();
int WINAPI KSCTerminateFileBrowserS();
HWND WINAPI KSCCreateFileBrowserS(HWND hwndParent);
int WINAPI KSCBeginDragS(HWND hwnd, PKSCDRAGINFO pInfo);
// Containers and their list, tab and tree views.
int WINAPI KSCCreateContainerS(HWND hwnd);
int WINAPI KSCGetItemIndexS(HWND hwndContainer, PKSCCONTAINERITEM pItem);
int WINAPI KSCSelectItemS(HWND hwndContainer, PKSCCONTAINERITEM pItem);
int WINAPI KSCFocusItemS(HWND hwndContainer, PKSCCONTAINERITEM pItem);
int WINAPI KSCCreateContainerListS(HWND hwndList);
int WINAPI KSCGetContainerListItemIndexS(HWND hwndList, PKSCCONTAINERITEM pItem);
int WINAPI KSCIsContainerListClickedS(HWND hwndList, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                      HWND* phwndContainer, PKSCCONTAINERITEM* ppItem, int* pnColumn);
int WINAPI KSCIsContainerListFocusedS(HWND hwndList, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                      HWND* phwndContainer, PKSCCONTAINERITEM* ppItem);
int WINAPI KSCIsContainerListSelectedS(HWND hwndList, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                       HWND* phwndContainer, PKSCCONTAINERITEM* ppItem);
int WINAPI KSCCreateContainerTabS(HWND hwndTab);
int WINAPI KSCCreateContainerDialogTabS(HWND hwndTab);
int WINAPI KSCIsContainerTabSelectedS(HWND hwndTab, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                      HWND* phwndContainer, PKSCCONTAINERITEM* ppItem);
int WINAPI KSCCreateContainerTreeS(HWND hwndTree);

// The toolbar view, toolbar and menu controllers, and menus of containers.
int WINAPI KSCCreateContainerToolbarS(HWND hwndToolbar);
HWND WINAPI KSCCreateContainerToolbarControllerS(HWND hwndOwner, int nButtons, const TBBUTTON* pButtons,
                                                 DWORD dwStyle);
HWND WINAPI KSCCreateContainerMenuControllerS(HWND hwndOwner, HMENU hMenu, DWORD dwStyle);
int WINAPI KSCSetControllerMenuS(HWND hwndController, HMENU hMenu);
HMENU WINAPI KSCCreateContainerMenuS(HWND hwndContainer);
HMENU WINAPI KSCCreateContainerSubMenuS(HWND hwndContainer);
BOOL WINAPI KSCDeleteContainerMenuS(HMENU hMenu);

// Menu window, button bar and application window.
int WINAPI KSCInitMenuS();
HWND WINAPI KSCCreateMenuS(HWND hwndParent, HMENU hMenu);
int WINAPI KSCAppendMenuS(HWND hwndMenu, PKSCMENUITEM pItem);
int WINAPI KSCInitButtonBarS();
HWND WINAPI KSCCreateButtonBarS(HWND hwndParent);
int WINAPI KSCAppendButtonS(HWND hwndBar, PKSCBUTTON pButton);
int WINAPI KSCInitApplWindowS();
int WINAPI KSCTerminateApplWindowS();
HWND WINAPI KSCCreateApplWindowS(HWND hwndParent, DWORD dwFlags);
HWND WINAPI KSCGetApplWindowS(HWND hwndAppl, int nPart);
int WINAPI KSCAddApplWindowMenuS(HWND hwndAppl, HWND hwndMenu);

}  // extern "C"
