// A dialog procedure's answer to a notification that carries a result (the
// pages of property sheets and wizards): the result goes in the dialog's
// DWLP_MSGRESULT and the procedure says it handled the message.
#pragma once

#include <windows.h>

namespace ks::gui {

inline INT_PTR Answer(HWND dialog, LONG_PTR result) {
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, result);
    return TRUE;
}

}  // namespace ks::gui
