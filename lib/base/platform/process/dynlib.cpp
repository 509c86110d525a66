// Loaded libraries: loading and lookup with their errors, the override variable, the file to load.
#include "lib/base/platform/process/dynlib.h"

#include <utility>

#include "lib/base/platform/process/environment.h"
#include "lib/base/platform/process/process.h"

namespace ks::os {

// Owns at most one library handle, which goes back to the system on destruction, on a new Load or
// when another object is moved in. Load and Symbol record their failures as text for error(). The
// free functions at the end choose the file for a logical name, letting an environment variable
// override the platform's default.
DynamicLibrary::~DynamicLibrary() {
    Unload();
}

// The source's handle becomes null, so its destructor does not unload the library that now belongs
// here.
DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      file_(std::move(other.file_)),
      error_(std::move(other.error_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        Unload();
        handle_ = std::exchange(other.handle_, nullptr);
        file_ = std::move(other.file_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool DynamicLibrary::Load(const std::string& file) {
    // The old library goes first, so a failed load leaves the object with none.
    Unload();
    file_ = file;
    std::string reason;
    handle_ = OpenLibrary(file, reason);
    if (handle_ == nullptr) {
        error_ = "cannot load " + file + ": " + reason;
        return false;
    }
    error_.clear();
    return true;
}

void DynamicLibrary::Unload() noexcept {
    if (handle_ != nullptr) {
        CloseLibrary(handle_);
        handle_ = nullptr;
    }
}

void* DynamicLibrary::Symbol(const char* name) {
    if (handle_ == nullptr) {
        error_ = std::string("cannot look up ") + name + ": no library loaded";
        return nullptr;
    }
    std::string reason;
    void* address = FindSymbol(handle_, name, reason);
    if (address == nullptr) {
        // A successful lookup leaves error_ untouched; test the returned address, not error().
        error_ = std::string("cannot find ") + name + " in " + file_ + ": " + reason;
    }
    return address;
}

std::string LibraryVariable(std::string_view logical_name) {
    std::string variable = "KESTRUM_LIBRARY_";
    // A title of "my-lib2" gives KESTRUM_LIBRARY_MY_LIB2.
    for (char c : FileTitle(logical_name)) {
        if (c >= 'a' && c <= 'z') {
            variable += static_cast<char>(c - 'a' + 'A');
        } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            variable += c;
        } else {
            variable += '_';
        }
    }
    return variable;
}

std::string LibraryFileName(std::string_view logical_name) {
    std::optional<std::string> configured = GetEnv(LibraryVariable(logical_name));
    if (configured && !configured->empty()) {
        return *configured;
    }
    return DefaultLibraryFileName(logical_name);
}

}  // namespace ks::os
