// Libraries loaded at run time on POSIX: dlopen with local binding, dlsym, "lib<name>.so" files.
#include "lib/base/platform/process/dynlib.h"

#include <dlfcn.h>

#include "lib/base/platform/process/process.h"

namespace ks::os {
namespace {

std::string LastLoaderError() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown loader error";
}

bool IsSharedObjectName(std::string_view name) {
    return name.ends_with(".so") || name.find(".so.") != name.npos;
}

}  // namespace

void* DynamicLibrary::OpenLibrary(const std::string& file, std::string& reason) {
    // Local binding: every library keeps its own copy of its global state
    // even when two export the same names (the ISAM libraries do).
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        reason = LastLoaderError();
    }
    return handle;
}

void DynamicLibrary::CloseLibrary(void* handle) noexcept {
    dlclose(handle);
}

void* DynamicLibrary::FindSymbol(void* handle, const char* name, std::string& reason) {
    dlerror();
    void* address = dlsym(handle, name);
    if (address == nullptr) {
        reason = LastLoaderError();
    }
    return address;
}

void* ProcessSymbol(const char* name) {
    return dlsym(RTLD_DEFAULT, name);
}

std::string DefaultLibraryFileName(std::string_view logical_name) {
    if (logical_name.find('/') != logical_name.npos || IsSharedObjectName(logical_name)) {
        return std::string(logical_name);
    }
    std::string file = "lib";
    for (char c : FileTitle(logical_name)) {
        file += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return file + ".so";
}

}  // namespace ks::os
