// The Windows directory and path separator on POSIX: /etc/kestrum and '/'.
#include "lib/base/platform/files/windir.h"

namespace ks::os {

std::string DefaultWindowsDirectory() {
    return "/etc/kestrum";
}

char PathSeparator() noexcept {
    return '/';
}

}  // namespace ks::os
