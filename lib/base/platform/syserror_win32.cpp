// The system's text of an error number on Windows: FormatMessageA without its line end.
#include "lib/base/platform/syserror.h"

#include <windows.h>

namespace ks::os {

std::string SystemErrorText(int code) {
    char* text = nullptr;
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result(text != nullptr ? text : "", text != nullptr ? length : 0);
    LocalFree(text);
    while (!result.empty() &&
           (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) {
        result.pop_back();
    }
    if (result.empty()) {
        return "error " + std::to_string(code);
    }
    return result;
}

}  // namespace ks::os
