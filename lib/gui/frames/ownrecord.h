// The record of a window of one of the frames' classes, found only when the
// window is of that class (its class procedure is `proc`).
#pragma once

#include <windows.h>

#include "lib/gui/window/windowclasses.h"

namespace ks::gui {

template <typename Record>
Record* OwnRecord(HWND window, WNDPROC proc) {
    if (window == nullptr || GetClassLongPtrA(window, GCLP_WNDPROC) != reinterpret_cast<ULONG_PTR>(proc)) {
        return nullptr;
    }
    return RecordIn<Record>(window);
}

}  // namespace ks::gui
