// The error box, owned by the desktop window.
#include "brisant/driver/diag/errorbox.h"

#include <windows.h>

namespace ks::driver {

bool ShowErrorBox(const std::string& text) {
    return MessageBoxA(GetDesktopWindow(), text.c_str(), "SQL Error",
                       MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

}  // namespace ks::driver
