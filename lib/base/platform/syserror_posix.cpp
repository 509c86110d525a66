// The system's text of an error number on POSIX: strerror_r of either flavour.
#include "lib/base/platform/syserror.h"

#include <cstring>

namespace ks::os {
namespace {

// strerror_r comes in two flavours; overloads pick whichever the C library has.
[[maybe_unused]] const char* Text(int rc, const char* buffer) {
    return rc == 0 ? buffer : nullptr;
}
[[maybe_unused]] const char* Text(const char* text, const char*) {
    return text;
}

}  // namespace

std::string SystemErrorText(int code) {
    char buffer[1024] = "";
    const char* text = Text(strerror_r(code, buffer, sizeof buffer), buffer);
    if (text == nullptr || *text == '\0') {
        return "error " + std::to_string(code);
    }
    return text;
}

}  // namespace ks::os
