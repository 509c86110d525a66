// A file's path for an ODBC driver on Windows: under Wine, the host's name for a host driver.
#include <windows.h>

#include "lib/base/registry/registry.h"
#include "lib/odbc/driverpath.h"

namespace ks::odbc {

namespace {

constexpr char kWindowsDrivers[] = "SOFTWARE\\ODBC\\ODBCINST.INI\\";

// Wine's name of a Windows path on the host; nullptr where this is no Wine.
using UnixNameFunction = char* (*)(const wchar_t*);

UnixNameFunction UnixNameOf() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel == nullptr ? nullptr
                             : reinterpret_cast<UnixNameFunction>(reinterpret_cast<void*>(
                                   GetProcAddress(kernel, "wine_get_unix_file_name")));
}

}  // namespace

std::string PathForDriver(std::string_view driver, const std::string& path) {
    const UnixNameFunction unix_name = UnixNameOf();
    if (unix_name == nullptr || path.empty() ||
        ks::reg::ActiveStore()
            ->KeyExists(ks::reg::Hive::kLocalMachine, std::string(kWindowsDrivers) +
                                                          std::string(driver))
            .ok()) {
        return path;
    }
    const int wide = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (wide <= 0) {
        return path;
    }
    std::wstring name(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, name.data(), wide);
    char* converted = unix_name(name.c_str());
    if (converted == nullptr) {
        return path;
    }
    std::string result(converted);
    HeapFree(GetProcessHeap(), 0, converted);
    return result;
}

}  // namespace ks::odbc
