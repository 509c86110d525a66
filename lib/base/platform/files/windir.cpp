// The Windows directory: KESTRUM_WINDIR, else the platform's default, without a trailing separator.
#include "lib/base/platform/files/windir.h"

#include "lib/base/platform/process/environment.h"

namespace ks::os {

std::string WindowsDirectory() {
    std::optional<std::string> configured = GetEnv("KESTRUM_WINDIR");
    std::string dir = configured && !configured->empty() ? *configured : DefaultWindowsDirectory();
    // Both separators: the configured value may come from either world.
    while (!dir.empty() && (dir.back() == '/' || dir.back() == '\\')) {
        dir.pop_back();
    }
    return dir;
}

}  // namespace ks::os
