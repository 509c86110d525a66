// The Windows directory and path separator on Windows: GetWindowsDirectory and '\'.
#include "lib/base/platform/files/windir.h"

#include <windows.h>

namespace ks::os {

std::string DefaultWindowsDirectory() {
    std::string dir(MAX_PATH, '\0');
    UINT length = GetWindowsDirectoryA(dir.data(), static_cast<UINT>(dir.size()));
    if (length >= dir.size()) {
        // Too small: the result is the size needed, terminator included.
        dir.resize(length);
        length = GetWindowsDirectoryA(dir.data(), static_cast<UINT>(dir.size()));
    }
    dir.resize(length < dir.size() ? length : 0);
    return dir;
}

char PathSeparator() noexcept {
    return '\\';
}

}  // namespace ks::os
