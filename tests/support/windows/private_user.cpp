/*
 * Redirects HKEY_CURRENT_USER of the process to a fresh key under the real hive and removes that
 * key at the end. While the override stands, a store on the system registry reads and writes
 * there, and SystemUserStore joins such a store with the caller's own one for the machine hive.
 * The redirecting object must therefore outlive the use of that store's user side.
 */
#include "tests/support/windows/private_user.h"

#include <atomic>
#include <utility>

namespace ks::test {

PrivateCurrentUser::PrivateCurrentUser(std::string_view owner) {
    // The process id separates programs running at once, the counter the objects within one.
    static std::atomic<unsigned> next{0};
    path_ = "Software\\KestrumTests\\" + std::string(owner) + "-" +
            std::to_string(GetCurrentProcessId()) + "-" + std::to_string(next.fetch_add(1));
    // Process ids are reused, so a key left by an earlier run is cleared first.
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &root_, nullptr) == ERROR_SUCCESS) {
        // The override works for the whole process, all threads included; overridden() tells
        // whether it took effect.
        overridden_ = RegOverridePredefKey(HKEY_CURRENT_USER, root_) == ERROR_SUCCESS;
    }
}

PrivateCurrentUser::~PrivateCurrentUser() {
    // The override goes first: with it in force, the path in the delete below would be looked up
    // inside the private key itself and the real one would stay.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    if (root_ != nullptr) {
        RegCloseKey(root_);
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
}

std::string PrivateCurrentUser::Shown(std::string_view key) const {
    return "HKCU\\" + path_ + "\\" + std::string(key);
}

namespace {

using ks::reg::Hive;
using ks::reg::Result;
using ks::reg::ResultOf;
using ks::reg::Store;
using ks::reg::Value;

class ByHive : public Store {
  public:
    ByHive(std::shared_ptr<Store> machine, std::shared_ptr<Store> user)
        : machine_(std::move(machine)), user_(std::move(user)) {}

    Result KeyExists(Hive hive, std::string_view key) override {
        return Of(hive).KeyExists(hive, key);
    }
    Result CreateKey(Hive hive, std::string_view key) override {
        return Of(hive).CreateKey(hive, key);
    }
    Result DeleteKey(Hive hive, std::string_view key) override {
        return Of(hive).DeleteKey(hive, key);
    }
    Result DeleteLeafKey(Hive hive, std::string_view key) override {
        return Of(hive).DeleteLeafKey(hive, key);
    }
    ResultOf<std::vector<std::string>> SubKeys(Hive hive, std::string_view key) override {
        return Of(hive).SubKeys(hive, key);
    }
    ResultOf<std::vector<Value>> Values(Hive hive, std::string_view key) override {
        return Of(hive).Values(hive, key);
    }
    ResultOf<Value> QueryValue(Hive hive, std::string_view key, std::string_view name) override {
        return Of(hive).QueryValue(hive, key, name);
    }
    Result SetValue(Hive hive, std::string_view key, const Value& value) override {
        return Of(hive).SetValue(hive, key, value);
    }
    Result DeleteValue(Hive hive, std::string_view key, std::string_view name) override {
        return Of(hive).DeleteValue(hive, key, name);
    }

  private:
    // Any hive other than the local machine goes to the user store.
    Store& Of(Hive hive) { return hive == Hive::kLocalMachine ? *machine_ : *user_; }

    std::shared_ptr<Store> machine_;
    std::shared_ptr<Store> user_;
};

}  // namespace

std::shared_ptr<Store> SystemUserStore(std::shared_ptr<Store> machine) {
    return std::make_shared<ByHive>(std::move(machine), ks::reg::MakeSystemStore());
}

}  // namespace ks::test
