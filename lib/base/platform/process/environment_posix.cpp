// Environment variables on POSIX: getenv, setenv and unsetenv under one lock.
#include "lib/base/platform/process/environment.h"

#include <cstdlib>
#include <mutex>

namespace ks::os {
namespace {

// getenv's result points into the environment, which setenv may reallocate:
// every access of ours goes through this lock and copies the value out.
std::mutex& EnvironmentLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

std::optional<std::string> GetEnv(std::string_view name) {
    if (!IsValidEnvName(name)) {
        return std::nullopt;
    }
    std::string key(name);
    std::lock_guard guard(EnvironmentLock());
    const char* value = std::getenv(key.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

bool SetEnv(std::string_view name, std::string_view value) {
    if (!IsValidEnvName(name) || value.find('\0') != value.npos) {
        return false;
    }
    std::string key(name);
    std::string text(value);
    std::lock_guard guard(EnvironmentLock());
    return setenv(key.c_str(), text.c_str(), 1) == 0;
}

bool UnsetEnv(std::string_view name) {
    if (!IsValidEnvName(name)) {
        return false;
    }
    std::string key(name);
    std::lock_guard guard(EnvironmentLock());
    return unsetenv(key.c_str()) == 0;
}

}  // namespace ks::os
