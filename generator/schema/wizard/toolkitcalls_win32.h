// The entries of uiparts32 that defwiz32 calls. The toolkit exports them
// only under their decorated names ("_KSCInitControlsS@0"), so the
// declarations name the symbols of its import library.
#pragma once

#include "toolkit/uiparts.h"

extern "C" {
int WINAPI KSCInitControlsS() __asm__("_KSCInitControlsS@0");
void WINAPI KSCDisplayMsgQueueS(HWND hwndOwner, DBCHANDLE hMsgQueue)
    __asm__("_KSCDisplayMsgQueueS@8");
void WINAPI KSCSubclassWindowS(HWND hwnd, WNDPROC pfnSubclassProc)
    __asm__("_KSCSubclassWindowS@8");
LRESULT WINAPI KSCPrevWindowProcS(WNDPROC pfnSubclassProc, HWND hwnd, UINT uMsg, WPARAM wParam,
                                  LPARAM lParam) __asm__("_KSCPrevWindowProcS@20");
int WINAPI KSCSelectDirectoryS(HWND hwndOwner, PKSCSELECTDIRECTORY pRequest)
    __asm__("_KSCSelectDirectoryS@8");
}
