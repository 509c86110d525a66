// A library's message box on Windows: MessageBox, shown only on a visible window station.
#include <windows.h>

#include <string>

#include "lib/base/platform/process/librarybox.h"

namespace ks::os {

// Shows a warning box only if the process's window station is visible, and turns the button
// pressed into a BoxAnswer. A missing station or a failed query counts as not visible.
bool CanShowWindows() {
    HWINSTA station = GetProcessWindowStation();
    USEROBJECTFLAGS flags{};
    return station != nullptr &&
           GetUserObjectInformationA(station, UOI_FLAGS, &flags, sizeof flags, nullptr) != 0 &&
           (flags.dwFlags & WSF_VISIBLE) != 0;
}

BoxAnswer ShowLibraryBox(const LibraryBox& box, std::string_view caption, std::string_view text) {
    if (!CanShowWindows()) {
        return BoxAnswer::kNotShown;
    }
    // GetActiveWindow is null when the thread has no active window; MB_TASKMODAL then still
    // disables the thread's top-level windows.
    const HWND owner = box.owned_by_desktop ? GetDesktopWindow() : GetActiveWindow();
    const UINT style = MB_ICONWARNING | (box.with_cancel ? MB_OKCANCEL : MB_OK) |
                       (box.owned_by_desktop ? 0u : static_cast<UINT>(MB_TASKMODAL));
    switch (MessageBoxA(owner, std::string(text).c_str(), std::string(caption).c_str(), style)) {
        case IDOK:
            return BoxAnswer::kOk;
        case IDCANCEL:
            return BoxAnswer::kCancel;
        // MessageBoxA returns 0 when it cannot create the box.
        default:
            return BoxAnswer::kNotShown;
    }
}

}  // namespace ks::os
