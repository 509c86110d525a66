// Local path rules on POSIX: '/' joins, a leading '/' makes a path absolute.
#include "lib/wire/pathrules.h"

namespace ks::wire {

char JoinSeparator() {
    return '/';
}

bool IsAbsoluteLocalPath(std::string_view path) {
    return path.starts_with('/');
}

}  // namespace ks::wire
