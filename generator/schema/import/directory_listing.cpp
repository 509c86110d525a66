// The replaceable directory listing of the import, with the platform's own listing by name.
#include "generator/schema/import/directory_listing.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

namespace ks::schema {

namespace {

// Lists a directory through one process-wide, replaceable function and falls back to
// std::filesystem when none is installed. Installing and reading that function both happen under
// the one mutex. The mutex and the function are local statics created at first use, so neither
// depends on initialization order.
std::mutex& ListerLock() {
    static std::mutex lock;
    return lock;
}

DirectoryLister& InstalledLister() {
    static DirectoryLister lister;
    return lister;
}

}  // namespace

std::vector<std::string> ListDirectoryByName(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code error;
    std::filesystem::directory_iterator it(std::filesystem::path(directory), error);
    // An error ends the walk without throwing, and the names found so far are kept.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

DirectoryLister InstallDirectoryLister(DirectoryLister lister) {
    std::lock_guard hold(ListerLock());
    return std::exchange(InstalledLister(), std::move(lister));
}

std::vector<std::string> ListDirectory(const std::string& directory) {
    DirectoryLister lister;
    {
        // Only the copy is made under the lock; the lister runs after its release, so it may
        // itself call ListDirectory without a deadlock.
        std::lock_guard hold(ListerLock());
        lister = InstalledLister();
    }
    return lister ? lister(directory) : ListDirectoryByName(directory);
}

}  // namespace ks::schema
