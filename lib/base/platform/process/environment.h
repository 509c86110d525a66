// Process environment variables.
//
// On Windows these are the process's own variables (the ones that
// GetEnvironmentVariableA sees and child processes inherit), not the C run
// time's private copy, so a value set by one module is seen by every other
// module and by the system libraries. A variable that is set to the empty
// string is distinct from one that is not set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ks::os {

// A name the system accepts: not empty, no '=' and no NUL.
bool IsValidEnvName(std::string_view name);

// The value of `name`, or nullopt when it is not set.
std::optional<std::string> GetEnv(std::string_view name);

// False when the name is empty or contains '=' or NUL, or the system refuses.
bool SetEnv(std::string_view name, std::string_view value);

// True also when the variable was not set.
bool UnsetEnv(std::string_view name);

// Sets (or, with nullopt, removes) a variable for the life of the object and
// restores what was there before, set or not. Meant for tests and for code
// that must adjust the environment around a call.
class ScopedEnv {
  public:
    ScopedEnv(std::string_view name, std::optional<std::string_view> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace ks::os
