// The running process on Windows: its id, the program's and a module's file by GetModuleFileName.
#include "lib/base/platform/process/process.h"

#include <windows.h>

namespace ks::os {
namespace {

std::string FileNameOf(HMODULE module) {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        DWORD length = GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return std::string();
        }
        // A result that fills the buffer was cut.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

uint32_t ProcessId() noexcept {
    return GetCurrentProcessId();
}

std::string ProgramFileName() {
    return FileNameOf(nullptr);
}

std::string ModuleFileName(const void* address) {
    HMODULE module = nullptr;
    if (address == nullptr || !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                      GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                                  static_cast<const char*>(address), &module)) {
        return std::string();
    }
    return FileNameOf(module);
}

}  // namespace ks::os
