// The exports of uiparts32, the window toolkit. They are exported only
// under their decorated names ("_KSCCenterWindowS@4", written from the
// exports list into uiparts32names.h): a program that imports them sees
// every declaration here under that name, while the toolkit itself, which
// defines them under their plain names, sees the plain ones.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstdint>

#include "lib/dbc/messages/types.h"
#include "lib/gui/containers/container.h"
#include "lib/gui/files/dragtrack.h"
#include "lib/gui/frames/frames.h"
#include "lib/gui/window/windowclasses.h"
#include "uiparts32names.h"

#if defined(uiparts32_EXPORTS)
// Declares the toolkit's exports once for both sides. When uiparts32 itself is built,
// KSC_IMPORTED_AS expands to nothing; elsewhere it attaches the decorated symbol to each
// declaration. The extern "C" block keeps C++ mangling out, so the names cannot be overloaded. The
// two request structs for the selection dialogs are one type under two names.
#define KSC_IMPORTED_AS(name)
#else
// The name is pasted onto KSC_DECORATED_, so KSCCenterWindowS looks up
// KSC_DECORATED_KSCCenterWindowS, which has to be a string literal. A declaration added here
// without its entry in uiparts32names.h fails to compile in importing programs, though the toolkit
// itself still builds.
#define KSC_IMPORTED_AS(name) __asm__(KSC_DECORATED_##name)
#endif

// What the selection dialogs are asked: the caption (null or blank keeps
// the dialog's own), the path they start at, and the caller's buffer for
// the chosen path with its size in characters, the NUL included.
struct tagKSCSELECTDIRECTORY {
    const char* pszTitle;
    const char* pszInitialPath;
    // Written only when OK is accepted; after Cancel or a refusal it keeps what it held. Null
    // makes the call return 0 without a dialog.
    char* pszPath;
    // At least 1, or the call returns 0 at once. The longest path that can be accepted has
    // cPathMax - 1 characters.
    std::int32_t cPathMax;
};
using KSCSELECTDIRECTORY = tagKSCSELECTDIRECTORY;
using PKSCSELECTDIRECTORY = tagKSCSELECTDIRECTORY*;
using KSCSELECTFILE = tagKSCSELECTDIRECTORY;
using PKSCSELECTFILE = tagKSCSELECTDIRECTORY*;

extern "C" {

// Start-up, shutdown and miscellaneous window functions.
int WINAPI KSCInitControlsS() KSC_IMPORTED_AS(KSCInitControlsS);
// Call it before the DLL is unloaded: the detach code ends the modules too, but does not wait for
// the listing threads.
int WINAPI KSCTerminateControlsS() KSC_IMPORTED_AS(KSCTerminateControlsS);
int WINAPI KSCInitMiscS() KSC_IMPORTED_AS(KSCInitMiscS);
// Also the first step of KSCTerminateControlsS; a call without a prior start-up changes nothing.
int WINAPI KSCTerminateMiscS() KSC_IMPORTED_AS(KSCTerminateMiscS);
void WINAPI KSCDisplayMsgQueueS(HWND hwndOwner, DBCHANDLE hMsgQueue)
    KSC_IMPORTED_AS(KSCDisplayMsgQueueS);
// The text goes into the toolkit's own buffer, so the caller's string need not outlive the call.
// Null is ignored.
void WINAPI KSCSetMessageTitleS(const char* pszTitle) KSC_IMPORTED_AS(KSCSetMessageTitleS);
void WINAPI KSCCenterWindowS(HWND hwnd) KSC_IMPORTED_AS(KSCCenterWindowS);
BOOL WINAPI KSCGetRelativeRectS(HWND hwnd, RECT* pRect) KSC_IMPORTED_AS(KSCGetRelativeRectS);
// The number after the @ in a decorated name is the size of the parameters in bytes: six of 4
// bytes make "_KSCMoveWindowS@24". Changing a parameter list can therefore change the symbol, and
// uiparts32names.h has to change with it.
BOOL WINAPI KSCMoveWindowS(HWND hwnd, int x, int y, int cx, int cy, BOOL bRepaint)
    KSC_IMPORTED_AS(KSCMoveWindowS);
void WINAPI KSCRegisterDialogS(HWND hwndDialog) KSC_IMPORTED_AS(KSCRegisterDialogS);
void WINAPI KSCUnregisterDialogS(HWND hwndDialog) KSC_IMPORTED_AS(KSCUnregisterDialogS);
int WINAPI KSCAppendSubMenuS(HMENU hMenu, HMENU hSourceMenu) KSC_IMPORTED_AS(KSCAppendSubMenuS);
// -1 is the value given to the guard, so compare the result with it before using it.
int WINAPI KSCTrackWindowS(HWND hwnd) KSC_IMPORTED_AS(KSCTrackWindowS);
void WINAPI KSCSetScrollBarsS(HWND hwnd, int cxMin, int cyMin, int* pcx, int* pcy)
    KSC_IMPORTED_AS(KSCSetScrollBarsS);
void WINAPI KSCScrollWindowS(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    KSC_IMPORTED_AS(KSCScrollWindowS);
// Returns an LRESULT, unlike the other two list view functions, which return nothing; its guard
// value is 0.
LRESULT WINAPI KSCListViewDragScrollS(HWND hwndListView) KSC_IMPORTED_AS(KSCListViewDragScrollS);
void WINAPI KSCListViewClearSelectionS(HWND hwndListView)
    KSC_IMPORTED_AS(KSCListViewClearSelectionS);
void WINAPI KSCListViewDragSelectS(HWND hwndListView) KSC_IMPORTED_AS(KSCListViewDragSelectS);

// Subclass chain.
void WINAPI KSCSubclassWindowS(HWND hwnd, WNDPROC pfnSubclassProc)
    KSC_IMPORTED_AS(KSCSubclassWindowS);
// The procedure comes first, followed by the four message parameters, the same order as in
// CallWindowProc.
LRESULT WINAPI KSCPrevWindowProcS(WNDPROC pfnSubclassProc, HWND hwnd, UINT uMsg, WPARAM wParam,
                                  LPARAM lParam) KSC_IMPORTED_AS(KSCPrevWindowProcS);
int WINAPI KSCSubclassWindowIconS(HWND hwnd) KSC_IMPORTED_AS(KSCSubclassWindowIconS);
int WINAPI KSCSubclassWindowTextS(HWND hwnd) KSC_IMPORTED_AS(KSCSubclassWindowTextS);

// Layout engine.
void WINAPI KSCMakeLayoutWindow(HWND hwndParent) KSC_IMPORTED_AS(KSCMakeLayoutWindow);
// The layout functions carry no S at the end of their names. The name in KSC_IMPORTED_AS has to
// repeat that exactly, since it is pasted and not checked against the declaration.
void WINAPI KSCSetLayoutAnchor(HWND hwnd, std::int32_t lAnchors)
    KSC_IMPORTED_AS(KSCSetLayoutAnchor);
void WINAPI KSCSetLayoutDock(HWND hwnd, std::int32_t lDock) KSC_IMPORTED_AS(KSCSetLayoutDock);
// The signature carries no element count, so the number of 32-bit values read is a fixed agreement
// with the caller; the same holds for pSize below.
void WINAPI KSCSetLayoutLocation(HWND hwnd, const std::int32_t* pLocation)
    KSC_IMPORTED_AS(KSCSetLayoutLocation);
void WINAPI KSCSetLayoutSize(HWND hwnd, const std::int32_t* pSize)
    KSC_IMPORTED_AS(KSCSetLayoutSize);

// Split window.
int WINAPI KSCInitSplitWindowS() KSC_IMPORTED_AS(KSCInitSplitWindowS);
int WINAPI KSCTerminateSplitWindowS() KSC_IMPORTED_AS(KSCTerminateSplitWindowS);
HWND WINAPI KSCCreateSplitWindowS(HWND hwndParent, DWORD dwStyle, int cxBar, int nPercent)
    KSC_IMPORTED_AS(KSCCreateSplitWindowS);
// This and the next two return 1 once their message has been sent, whatever the split window
// answered.
int WINAPI KSCSetSplitWindowFirstS(HWND hwndSplit, HWND hwndPane)
    KSC_IMPORTED_AS(KSCSetSplitWindowFirstS);
int WINAPI KSCSetSplitWindowSecondS(HWND hwndSplit, HWND hwndPane)
    KSC_IMPORTED_AS(KSCSetSplitWindowSecondS);
int WINAPI KSCSetSplitWindowSliderPosS(HWND hwndSplit, int nPercent)
    KSC_IMPORTED_AS(KSCSetSplitWindowSliderPosS);

// Selection dialogs.
int WINAPI KSCSelectDirectoryS(HWND hwndOwner, PKSCSELECTDIRECTORY pRequest)
    KSC_IMPORTED_AS(KSCSelectDirectoryS);
// Takes the same struct as KSCSelectDirectoryS and follows the same rules. The result is 1 only
// when a path has been stored, and 0 for Cancel, a bad request or a dialog that failed to open.
int WINAPI KSCSelectFileS(HWND hwndOwner, PKSCSELECTFILE pRequest) KSC_IMPORTED_AS(KSCSelectFileS);

// Directory tree.
int WINAPI KSCInitDirectoryTreeS() KSC_IMPORTED_AS(KSCInitDirectoryTreeS);
int WINAPI KSCTerminateDirectoryTreeS() KSC_IMPORTED_AS(KSCTerminateDirectoryTreeS);
// Runs KSCInitDirectoryTreeS itself and returns null if that fails.
HWND WINAPI KSCCreateDirectoryTreeS(HWND hwndParent, DWORD dwStyle)
    KSC_IMPORTED_AS(KSCCreateDirectoryTreeS);
// Always gives 1, so it does not tell whether a child of that name was found.
int WINAPI KSCSelectDirectoryTreeChildS(HWND hwndTree, HTREEITEM hParent, const char* pszName)
    KSC_IMPORTED_AS(KSCSelectDirectoryTreeChildS);

// File list, file browser, drag tracking.
int WINAPI KSCInitFileListS() KSC_IMPORTED_AS(KSCInitFileListS);
int WINAPI KSCTerminateFileListS() KSC_IMPORTED_AS(KSCTerminateFileListS);
HWND WINAPI KSCCreateFileListS(HWND hwndParent, DWORD dwStyle) KSC_IMPORTED_AS(KSCCreateFileListS);
// Gives 1 whether or not the path could be shown; the outcome is not reported.
int WINAPI KSCSetFileListPathS(HWND hwndList, const char* pszPath)
    KSC_IMPORTED_AS(KSCSetFileListPathS);
// Start-up of its own is needed because KSCCreateFileBrowserS, unlike KSCCreateFileListS, does not
// do it.
int WINAPI KSCInitFileBrowserS() KSC_IMPORTED_AS(KSCInitFileBrowserS);
int WINAPI KSCTerminateFileBrowserS() KSC_IMPORTED_AS(KSCTerminateFileBrowserS);
HWND WINAPI KSCCreateFileBrowserS(HWND hwndParent) KSC_IMPORTED_AS(KSCCreateFileBrowserS);
// 1 when the drag was begun, 0 when it was not or when pInfo is null.
int WINAPI KSCBeginDragS(HWND hwnd, PKSCDRAGINFO pInfo) KSC_IMPORTED_AS(KSCBeginDragS);
// Containers and their list, tab and tree views.
int WINAPI KSCCreateContainerS(HWND hwnd) KSC_IMPORTED_AS(KSCCreateContainerS);
// Takes a pointer to an item the caller has, where the KSCIsContainer functions below take a
// pointer to such a pointer; the two are not interchangeable.
int WINAPI KSCGetItemIndexS(HWND hwndContainer, PKSCCONTAINERITEM pItem)
    KSC_IMPORTED_AS(KSCGetItemIndexS);
int WINAPI KSCSelectItemS(HWND hwndContainer, PKSCCONTAINERITEM pItem)
    KSC_IMPORTED_AS(KSCSelectItemS);
int WINAPI KSCFocusItemS(HWND hwndContainer, PKSCCONTAINERITEM pItem)
    KSC_IMPORTED_AS(KSCFocusItemS);
int WINAPI KSCCreateContainerListS(HWND hwndList) KSC_IMPORTED_AS(KSCCreateContainerListS);
int WINAPI KSCGetContainerListItemIndexS(HWND hwndList, PKSCCONTAINERITEM pItem)
    KSC_IMPORTED_AS(KSCGetContainerListItemIndexS);
// Has one parameter more than its Focused and Selected neighbours, pnColumn, so its parameters
// take 28 bytes against their 24 and the decorated names differ accordingly.
int WINAPI KSCIsContainerListClickedS(HWND hwndList, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                      HWND* phwndContainer, PKSCCONTAINERITEM* ppItem,
                                      int* pnColumn) KSC_IMPORTED_AS(KSCIsContainerListClickedS);
int WINAPI KSCIsContainerListFocusedS(HWND hwndList, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                      HWND* phwndContainer, PKSCCONTAINERITEM* ppItem)
    KSC_IMPORTED_AS(KSCIsContainerListFocusedS);
int WINAPI KSCIsContainerListSelectedS(HWND hwndList, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                       HWND* phwndContainer, PKSCCONTAINERITEM* ppItem)
    KSC_IMPORTED_AS(KSCIsContainerListSelectedS);
int WINAPI KSCCreateContainerTabS(HWND hwndTab) KSC_IMPORTED_AS(KSCCreateContainerTabS);
int WINAPI KSCCreateContainerDialogTabS(HWND hwndTab) KSC_IMPORTED_AS(KSCCreateContainerDialogTabS);
int WINAPI KSCIsContainerTabSelectedS(HWND hwndTab, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                      HWND* phwndContainer, PKSCCONTAINERITEM* ppItem)
    KSC_IMPORTED_AS(KSCIsContainerTabSelectedS);
int WINAPI KSCCreateContainerTreeS(HWND hwndTree) KSC_IMPORTED_AS(KSCCreateContainerTreeS);

// The toolbar view, toolbar and menu controllers, and menus of containers.
int WINAPI KSCCreateContainerToolbarS(HWND hwndToolbar) KSC_IMPORTED_AS(KSCCreateContainerToolbarS);
// TBBUTTON comes from commctrl.h, which is why this header includes it. nButtons has to match the
// array at pButtons, as the array's length cannot be known otherwise.
HWND WINAPI KSCCreateContainerToolbarControllerS(HWND hwndOwner, int nButtons,
                                                 const TBBUTTON* pButtons, DWORD dwStyle)
    KSC_IMPORTED_AS(KSCCreateContainerToolbarControllerS);
HWND WINAPI KSCCreateContainerMenuControllerS(HWND hwndOwner, HMENU hMenu, DWORD dwStyle)
    KSC_IMPORTED_AS(KSCCreateContainerMenuControllerS);
int WINAPI KSCSetControllerMenuS(HWND hwndController, HMENU hMenu)
    KSC_IMPORTED_AS(KSCSetControllerMenuS);
HMENU WINAPI KSCCreateContainerMenuS(HWND hwndContainer) KSC_IMPORTED_AS(KSCCreateContainerMenuS);
// Differs from KSCCreateContainerMenuS only in the false it passes to ContainerMenu.
HMENU WINAPI KSCCreateContainerSubMenuS(HWND hwndContainer)
    KSC_IMPORTED_AS(KSCCreateContainerSubMenuS);
// Takes only the menu, not the container it was made for, and passes on the BOOL of
// DeleteContainerMenu.
BOOL WINAPI KSCDeleteContainerMenuS(HMENU hMenu) KSC_IMPORTED_AS(KSCDeleteContainerMenuS);

// Menu window, button bar and application window.
int WINAPI KSCInitMenuS() KSC_IMPORTED_AS(KSCInitMenuS);
// The menu window has to be started beforehand with KSCInitMenuS or KSCInitControlsS, as no
// start-up is made on creation.
HWND WINAPI KSCCreateMenuS(HWND hwndParent, HMENU hMenu) KSC_IMPORTED_AS(KSCCreateMenuS);
int WINAPI KSCAppendMenuS(HWND hwndMenu, PKSCMENUITEM pItem) KSC_IMPORTED_AS(KSCAppendMenuS);
int WINAPI KSCInitButtonBarS() KSC_IMPORTED_AS(KSCInitButtonBarS);
HWND WINAPI KSCCreateButtonBarS(HWND hwndParent) KSC_IMPORTED_AS(KSCCreateButtonBarS);
int WINAPI KSCAppendButtonS(HWND hwndBar, PKSCBUTTON pButton) KSC_IMPORTED_AS(KSCAppendButtonS);
// The only one of these three windows with a terminate export to match its init.
int WINAPI KSCInitApplWindowS() KSC_IMPORTED_AS(KSCInitApplWindowS);
int WINAPI KSCTerminateApplWindowS() KSC_IMPORTED_AS(KSCTerminateApplWindowS);
HWND WINAPI KSCCreateApplWindowS(HWND hwndParent, DWORD dwFlags)
    KSC_IMPORTED_AS(KSCCreateApplWindowS);
// Null is also the guard's value, so test the handle before using it.
HWND WINAPI KSCGetApplWindowS(HWND hwndAppl, int nPart) KSC_IMPORTED_AS(KSCGetApplWindowS);
// hwndMenu is a window handle, not an HMENU, unlike the menu given to KSCCreateMenuS.
int WINAPI KSCAddApplWindowMenuS(HWND hwndAppl, HWND hwndMenu)
    KSC_IMPORTED_AS(KSCAddApplWindowMenuS);

}  // extern "C"
