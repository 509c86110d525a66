// A path's file title: its name without directory and extension.
#include "lib/base/platform/process/process.h"

namespace ks::os {

std::string FileTitle(std::string_view path) {
    std::string_view name = path.substr(path.find_last_of("/\\") + 1);
    size_t dot = name.rfind('.');
    if (dot != name.npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return std::string(name);
}

}  // namespace ks::os
