// Libraries loaded at run time, and the files they are loaded from.
//
// The system names the libraries it loads by their Windows names
// ("WRAP32.DLL", "mfbridge32"); LibraryFileName turns such a name into the
// file to load on this platform, and KESTRUM_LIBRARY_<STEM> overrides it.
#pragma once

#include <string>
#include <string_view>

namespace ks::os {

// One loaded library; unloaded when the object goes.
class DynamicLibrary {
  public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

    // Loads `file` (a bare name searched the system's way, or a path), in
    // place of whatever this object held. False with error() set on failure.
    bool Load(const std::string& file);
    void Unload() noexcept;
    bool loaded() const noexcept { return handle_ != nullptr; }

    // The address of an exported symbol, or null with error() set.
    void* Symbol(const char* name);
    template <typename Function>
    Function FindFunction(const char* name) {
        return reinterpret_cast<Function>(Symbol(name));
    }

    // Why the last Load or Symbol failed: the file or symbol name and the
    // system's reason.
    const std::string& error() const noexcept { return error_; }

  private:
    // The system's calls, one version per platform; failures give null and
    // the system's reason.
    static void* OpenLibrary(const std::string& file, std::string& reason);
    static void CloseLibrary(void* handle) noexcept;
    static void* FindSymbol(void* handle, const char* name, std::string& reason);

    void* handle_ = nullptr;
    std::string file_;
    std::string error_;
};

// The address of `name` exported by the running program or, on Linux, a
// library it has loaded for all to see; null when none exports it.
void* ProcessSymbol(const char* name);

// The name of the variable that overrides the file of a logical library:
// "KESTRUM_LIBRARY_" and the upper-case file title, every character other
// than a letter or digit made '_' ("WRAP32.DLL" -> KESTRUM_LIBRARY_WRAP32).
std::string LibraryVariable(std::string_view logical_name);

// The file to load for a logical library name: the override variable's value
// when it is set and not empty, else DefaultLibraryFileName.
std::string LibraryFileName(std::string_view logical_name);

// Windows: the name as given. Linux: "lib" + lower-case file title + ".so"
// ("WRAP32.DLL" -> "libwrap32.so"); a name with a '/' or that is already a
// shared-object name ("x.so", "x.so.1") is used as given.
std::string DefaultLibraryFileName(std::string_view logical_name);

}  // namespace ks::os
