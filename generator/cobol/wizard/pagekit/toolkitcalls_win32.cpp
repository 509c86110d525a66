/*
 * Passes each toolkit call straight on to its entry in uiparts32, so that the callers need not
 * know the decorated names; only the start-up call changes its result, from an int into a bool.
 */
#include "generator/cobol/wizard/pagekit/toolkitcalls_win32.h"

// uiparts32 exports its entries only under the decorated names of the
// standard calling convention; its import library names them so.
extern "C" {
int WINAPI ImportedInitControls() __asm__("_KSCInitControlsS@0");
void WINAPI ImportedDisplayMsgQueue(HWND owner, DBCHANDLE queue) __asm__("_KSCDisplayMsgQueueS@8");
void WINAPI ImportedCenterWindow(HWND window) __asm__("_KSCCenterWindowS@4");
void WINAPI ImportedSubclassWindow(HWND window, WNDPROC proc) __asm__("_KSCSubclassWindowS@8");
// The number after "@" is the size of the arguments in bytes, which the called function takes off
// the stack: five of 4 bytes make 20. A changed parameter list needs a changed label, or the name
// no longer matches the export.
LRESULT WINAPI ImportedPrevWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM w,
                                      LPARAM l) __asm__("_KSCPrevWindowProcS@20");
}

namespace ks::quickwiz {

bool InitToolkitControls() {
    return ImportedInitControls() != 0;
}

void DisplayQueue(HWND owner, DBCHANDLE queue) {
    ImportedDisplayMsgQueue(owner, queue);
}

void CenterOnOwner(HWND window) {
    ImportedCenterWindow(window);
}

void SubclassThrough(HWND window, WNDPROC proc) {
    ImportedSubclassWindow(window, proc);
}

LRESULT CallPrevious(WNDPROC proc, HWND window, UINT message, WPARAM w, LPARAM l) {
    return ImportedPrevWindowProc(proc, window, message, w, l);
}

}  // namespace ks::quickwiz
