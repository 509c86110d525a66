// Start-up and shutdown of the toolkit's modules, and the miscellaneous
// window functions.
#include "lib/base/platform/entryguard.h"
#include "lib/gui/window/dialogfilter.h"
#include "lib/gui/controls/listviewdrag.h"
#include "lib/gui/controls/menus.h"
#include "lib/gui/window/messagebox.h"
#include "lib/gui/window/placement.h"
#include "lib/gui/controls/scrolling.h"
#include "lib/gui/window/trackwindow.h"
#include "toolkit/module.h"
#include "toolkit/uiparts.h"

// Wraps the toolkit's start-up, shutdown and small window helpers as exports. Start-up and
// shutdown go to ks::toolkit, which holds the module table and the message title; the window
// helpers go straight to ks::gui. Functions with a result run under GuardEntry, with the value for
// the guard as its first argument, and those without run under GuardVoidEntry. C++ bool results
// are turned into 1 or 0, or TRUE or FALSE, at this border.
int WINAPI KSCInitControlsS() {
    return ks::GuardEntry(0, [] { return ks::toolkit::InitControls() ? 1 : 0; });
}

// Passes true, so the call returns only after the listing threads have been waited for. DllMain
// passes false because that wait cannot be made under the loader's lock; for the same reason this
// export must not be called from a DllMain.
int WINAPI KSCTerminateControlsS() {
    return ks::GuardEntry(1, [] {
        ks::toolkit::TerminateControls(true);
        return 1;
    });
}

// Runs the same InitMisc that KSCInitControlsS runs as its first module, so calling both is
// harmless: the second finds the flag set and reports success.
int WINAPI KSCInitMiscS() {
    return ks::GuardEntry(0, [] { return ks::toolkit::InitMisc() ? 1 : 0; });
}

int WINAPI KSCTerminateMiscS() {
    return ks::GuardEntry(1, [] {
        ks::toolkit::TerminateMisc();
        return 1;
    });
}

// The title is fetched at each call, so a change through KSCSetMessageTitleS shows in the next
// box.
void WINAPI KSCDisplayMsgQueueS(HWND hwndOwner, DBCHANDLE hMsgQueue) {
    ks::GuardVoidEntry(
        [&] { ks::gui::DisplayMsgQueue(hwndOwner, hMsgQueue, ks::toolkit::MessageTitle()); });
}

void WINAPI KSCSetMessageTitleS(const char* pszTitle) {
    ks::GuardVoidEntry([&] { ks::toolkit::SetMessageTitle(pszTitle); });
}

void WINAPI KSCCenterWindowS(HWND hwnd) {
    ks::GuardVoidEntry([&] { ks::gui::CenterWindow(hwnd); });
}

BOOL WINAPI KSCGetRelativeRectS(HWND hwnd, RECT* pRect) {
    return ks::GuardEntry(FALSE, [&] { return ks::gui::GetRelativeRect(hwnd, pRect) ? TRUE : FALSE; });
}

// The comparison with FALSE makes every non-zero bRepaint count as true.
BOOL WINAPI KSCMoveWindowS(HWND hwnd, int x, int y, int cx, int cy, BOOL bRepaint) {
    return ks::GuardEntry(FALSE, [&] {
        return ks::gui::MoveWindowTo(hwnd, x, y, cx, cy, bRepaint != FALSE) ? TRUE : FALSE;
    });
}

void WINAPI KSCRegisterDialogS(HWND hwndDialog) {
    ks::GuardVoidEntry([&] { ks::gui::RegisterDialog(hwndDialog); });
}

void WINAPI KSCUnregisterDialogS(HWND hwndDialog) {
    ks::GuardVoidEntry([&] { ks::gui::UnregisterDialog(hwndDialog); });
}

int WINAPI KSCAppendSubMenuS(HMENU hMenu, HMENU hSourceMenu) {
    return ks::GuardEntry(0, [&] { return ks::gui::AppendSubMenu(hMenu, hSourceMenu) ? 1 : 0; });
}

// The guard's value is -1 here, not 0 as in the neighbouring functions, so a plain non-zero test
// would take it for a result.
int WINAPI KSCTrackWindowS(HWND hwnd) {
    return ks::GuardEntry(-1, [&] { return ks::gui::TrackWindow(hwnd); });
}

void WINAPI KSCSetScrollBarsS(HWND hwnd, int cxMin, int cyMin, int* pcx, int* pcy) {
    ks::GuardVoidEntry([&] { ks::gui::SetScrollBars(hwnd, cxMin, cyMin, pcx, pcy); });
}

void WINAPI KSCScrollWindowS(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    ks::GuardVoidEntry([&] { ks::gui::ScrollWindowChildren(hwnd, uMsg, wParam, lParam); });
}

LRESULT WINAPI KSCListViewDragScrollS(HWND hwndListView) {
    return ks::GuardEntry(LRESULT{0}, [&] { return ks::gui::ListViewDragScroll(hwndListView); });
}

void WINAPI KSCListViewClearSelectionS(HWND hwndListView) {
    ks::GuardVoidEntry([&] { ks::gui::ListViewClearSelection(hwndListView); });
}

void WINAPI KSCListViewDragSelectS(HWND hwndListView) {
    ks::GuardVoidEntry([&] { ks::gui::ListViewDragSelect(hwndListView); });
}
