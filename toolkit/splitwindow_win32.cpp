// The split window's exports.
#include "lib/base/platform/entryguard.h"
#include "lib/gui/controls/splitwindow.h"
#include "toolkit/module.h"
#include "toolkit/uiparts.h"

// Exports the split window. Start-up, shutdown and creation call ks::gui with the toolkit's
// instance, while the setters work by sending messages to an existing split window, so the caller
// has to hold a valid handle from creation.
int WINAPI KSCInitSplitWindowS() {
    return ks::GuardEntry(0, [] { return ks::gui::InitSplitWindow(ks::toolkit::ModuleInstance()) ? 1 : 0; });
}

int WINAPI KSCTerminateSplitWindowS() {
    return ks::GuardEntry(1, [] {
        ks::gui::TerminateSplitWindow(ks::toolkit::ModuleInstance());
        return 1;
    });
}

HWND WINAPI KSCCreateSplitWindowS(HWND hwndParent, DWORD dwStyle, int cxBar, int nPercent) {
    return ks::GuardEntry(static_cast<HWND>(nullptr), [&] {
        return ks::gui::CreateSplitWindow(ks::toolkit::ModuleInstance(), hwndParent, dwStyle, cxBar, nPercent);
    });
}

// The wParam picks the pane: 0 here, 1 in KSCSetSplitWindowSecondS. The reply to the message is
// dropped, so 1 means only that it was sent.
int WINAPI KSCSetSplitWindowFirstS(HWND hwndSplit, HWND hwndPane) {
    return ks::GuardEntry(0, [&] {
        SendMessageA(hwndSplit, ks::gui::kSplitSetPane, 0, reinterpret_cast<LPARAM>(hwndPane));
        return 1;
    });
}

int WINAPI KSCSetSplitWindowSecondS(HWND hwndSplit, HWND hwndPane) {
    return ks::GuardEntry(0, [&] {
        SendMessageA(hwndSplit, ks::gui::kSplitSetPane, 1, reinterpret_cast<LPARAM>(hwndPane));
        return 1;
    });
}

int WINAPI KSCSetSplitWindowSliderPosS(HWND hwndSplit, int nPercent) {
    return ks::GuardEntry(0, [&] {
        // A negative nPercent becomes a very large WPARAM in this cast, so the receiver has to
        // convert it back to int to see the sign.
        SendMessageA(hwndSplit, ks::gui::kSplitSetPosition, static_cast<WPARAM>(nPercent), 0);
        return 1;
    });
}
