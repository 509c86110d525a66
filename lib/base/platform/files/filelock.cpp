// Moving a file lock from one object to another; taking and releasing it is per platform.
#include "lib/base/platform/files/filelock.h"

#include <utility>

namespace ks::os {

FileLock::FileLock(FileLock&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        handle_ = std::exchange(other.handle_, kNone);
    }
    return *this;
}

}  // namespace ks::os
