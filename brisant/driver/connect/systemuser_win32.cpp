// The Windows user name of the process.
#include <windows.h>

#include "brisant/driver/connect/systemuser.h"

namespace ks::driver {

std::string SystemUserName() {
    char name[256] = {};
    DWORD size = sizeof name;
    if (!GetUserNameA(name, &size)) {
        return {};
    }
    return name;
}

}  // namespace ks::driver
