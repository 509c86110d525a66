// Libraries loaded at run time on Windows: LoadLibrary without error boxes, GetProcAddress.
#include "lib/base/platform/process/dynlib.h"

#include <windows.h>

#include "lib/base/platform/syserror.h"

namespace ks::os {

void* DynamicLibrary::OpenLibrary(const std::string& file, std::string& reason) {
    // A library never shows a message box: a missing file or a bad disk is
    // reported to the caller, not to the user.
    DWORD previous_mode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_mode);
    HMODULE module = LoadLibraryA(file.c_str());
    DWORD failure = GetLastError();
    SetThreadErrorMode(previous_mode, nullptr);
    if (module == nullptr) {
        reason = SystemErrorText(static_cast<int>(failure));
    }
    return module;
}

void DynamicLibrary::CloseLibrary(void* handle) noexcept {
    FreeLibrary(static_cast<HMODULE>(handle));
}

void* DynamicLibrary::FindSymbol(void* handle, const char* name, std::string& reason) {
    FARPROC address = GetProcAddress(static_cast<HMODULE>(handle), name);
    if (address == nullptr) {
        reason = SystemErrorText(static_cast<int>(GetLastError()));
        return nullptr;
    }
    return reinterpret_cast<void*>(address);
}

void* ProcessSymbol(const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(nullptr), name));
}

std::string DefaultLibraryFileName(std::string_view logical_name) {
    return std::string(logical_name);
}

}  // namespace ks::os
