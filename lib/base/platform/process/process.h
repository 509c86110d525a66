// The running process: its id, the file of its program and of the module
// (shared object or DLL) that holds a given piece of code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ks::os {

uint32_t ProcessId() noexcept;

// Full path of the running program; empty when the system cannot tell.
std::string ProgramFileName();

// Full path of the program or shared library that contains `address`;
// empty when no loaded module contains it.
std::string ModuleFileName(const void* address);

// The file name without directory and extension: "C:\\bin\\WINWORD.EXE" and
// "/usr/bin/winword.exe" give "WINWORD" and "winword". Both '\\' and '/'
// separate directories; a leading dot does not start an extension.
std::string FileTitle(std::string_view path);

}  // namespace ks::os
