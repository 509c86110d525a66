// Valid environment variable names, and the scoped setting that restores a variable.
#include "lib/base/platform/process/environment.h"

namespace ks::os {

bool IsValidEnvName(std::string_view name) {
    return !name.empty() && name.find_first_of(std::string_view("=\0", 2)) == name.npos;
}

ScopedEnv::ScopedEnv(std::string_view name, std::optional<std::string_view> value)
    : name_(name), saved_(GetEnv(name)) {
    if (value) {
        SetEnv(name_, *value);
    } else {
        UnsetEnv(name_);
    }
}

ScopedEnv::~ScopedEnv() {
    if (saved_) {
        SetEnv(name_, *saved_);
    } else {
        UnsetEnv(name_);
    }
}

}  // namespace ks::os
