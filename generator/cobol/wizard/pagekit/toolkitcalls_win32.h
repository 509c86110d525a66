// What quickwiz32 calls of uiparts32, through its import table.
#pragma once

#include <windows.h>

#include "lib/dbc/messages/types.h"

namespace ks::quickwiz {

// KSCInitControlsS: the toolkit's modules started; false when one failed.
bool InitToolkitControls();
// KSCDisplayMsgQueueS: one box per message of `queue`, owned by `owner`;
// the queue is empty afterwards.
void DisplayQueue(HWND owner, DBCHANDLE queue);
// KSCCenterWindowS.
void CenterOnOwner(HWND window);
// KSCSubclassWindowS and KSCPrevWindowProcS: `proc` in front of the
// window's procedure, and the procedure behind it.
void SubclassThrough(HWND window, WNDPROC proc);
LRESULT CallPrevious(WNDPROC proc, HWND window, UINT message, WPARAM w, LPARAM l);

}  // namespace ks::quickwiz
