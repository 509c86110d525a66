// Local path rules on Windows: '\' joins, ks_isabspath_s tells absolute paths.
#include <string>

#include "lib/base/platform/threads/oswrap.h"
#include "lib/wire/pathrules.h"

namespace ks::wire {

char JoinSeparator() {
    return '\\';
}

bool IsAbsoluteLocalPath(std::string_view path) {
    return ks_isabspath_s(std::string(path).c_str()) == 1;
}

}  // namespace ks::wire
