// The current user's registry of this process moved to a key of its own in
// the real one (the test run's Wine prefix): what a program writes under
// HKCU lands there, where a second process ("reg query") can read it, and
// tests running side by side never see each other's keys.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "lib/base/registry/registry.h"

namespace ks::test {

// HKCU of this process redirected for the object's lifetime; the key goes
// with it.
class PrivateCurrentUser {
  public:
    // `owner` names the key: "Software\KestrumTests\<owner>-<process>-<n>".
    explicit PrivateCurrentUser(std::string_view owner);
    ~PrivateCurrentUser();
    PrivateCurrentUser(const PrivateCurrentUser&) = delete;
    PrivateCurrentUser& operator=(const PrivateCurrentUser&) = delete;

    bool overridden() const { return overridden_; }
    // `key` of the current user as a second process names it.
    std::string Shown(std::string_view key) const;

  private:
    std::string path_;
    HKEY root_ = nullptr;
    bool overridden_ = false;
};

// A store whose current user is the system's registry (redirected by a
// PrivateCurrentUser) while the machine's hive stays in `machine`, so that
// a test gives defaults of its own without touching the shared prefix.
std::shared_ptr<ks::reg::Store> SystemUserStore(std::shared_ptr<ks::reg::Store> machine);

}  // namespace ks::test
