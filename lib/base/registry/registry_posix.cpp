// The registry on POSIX: where the hive files lie, and the file store as the system's store.
#include "lib/base/registry/registry.h"
#include "lib/base/registry/registry_file.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace ks::reg {
namespace {

// An unset variable and one set to nothing both give an empty string, so callers test only empty()
// before trying the next place.
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

std::string HomeDirectory() {
    std::string home = Environment("HOME");
    if (!home.empty()) {
        return home;
    }
    // sysconf gives -1 when the system states no limit; 16384 bytes are used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    // getpwuid_r returns 0 even when the user has no entry and only leaves `found` null, so both
    // are checked. The strings of `entry` lie in `buffer`; the returned std::string copies the
    // directory before the buffer goes.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

}  // namespace

ResultOf<std::string> LocateHiveFile(Hive hive) {
    if (hive == Hive::kLocalMachine) {
        std::string file = Environment("KESTRUM_REGISTRY_MACHINE");
        return {Result::Ok(), file.empty() ? std::string("/etc/kestrum/machine.reg") : file};
    }
    if (std::string file = Environment("KESTRUM_REGISTRY_USER"); !file.empty()) {
        return {Result::Ok(), file};
    }
    // The XDG base directory rules ignore a relative XDG_CONFIG_HOME.
    if (std::string config = Environment("XDG_CONFIG_HOME"); config.starts_with('/')) {
        return {Result::Ok(), config + "/kestrum/user.reg"};
    }
    std::string home = HomeDirectory();
    if (home.empty()) {
        return Result::Error(
            "Cannot find the user's registry file: set KESTRUM_REGISTRY_USER or HOME");
    }
    return {Result::Ok(), home + "/.config/kestrum/user.reg"};
}

std::shared_ptr<Store> MakeSystemStore() {
    // The function itself is handed over, not its result, so a changed environment variable takes
    // effect at the next operation.
    return std::make_shared<FileStore>(LocateHiveFile);
}

}  // namespace ks::reg
