// Environment variables on Windows: the process's own, an empty value told from an unset one.
#include "lib/base/platform/process/environment.h"

#include <windows.h>

namespace ks::os {

std::optional<std::string> GetEnv(std::string_view name) {
    if (!IsValidEnvName(name)) {
        return std::nullopt;
    }
    std::string key(name);
    std::string value(256, '\0');
    for (;;) {
        // A result of 0 is either a missing variable or an empty one; only
        // the last error tells them apart.
        SetLastError(ERROR_SUCCESS);
        DWORD length =
            GetEnvironmentVariableA(key.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            return std::string();
        }
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        // Too small: the result is the size needed, terminator included.
        value.resize(length);
    }
}

bool SetEnv(std::string_view name, std::string_view value) {
    if (!IsValidEnvName(name) || value.find('\0') != value.npos) {
        return false;
    }
    std::string key(name);
    std::string text(value);
    return SetEnvironmentVariableA(key.c_str(), text.c_str()) != 0;
}

bool UnsetEnv(std::string_view name) {
    if (!IsValidEnvName(name)) {
        return false;
    }
    std::string key(name);
    if (SetEnvironmentVariableA(key.c_str(), nullptr) != 0) {
        return true;
    }
    return GetLastError() == ERROR_ENVVAR_NOT_FOUND;
}

}  // namespace ks::os
