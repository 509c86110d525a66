// A file's stamp on POSIX: stat with nanosecond times, device and inode.
#include <sys/stat.h>

#include "lib/base/platform/files/filestamp.h"

namespace ks::os {
namespace {

std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

bool StampFile(const std::string& path, FileStamp& stamp) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    stamp.size = static_cast<std::int64_t>(status.st_size);
    stamp.mtime = Nanoseconds(status.st_mtim);
    stamp.ctime = Nanoseconds(status.st_ctim);
    stamp.device = static_cast<std::uint64_t>(status.st_dev);
    stamp.file = static_cast<std::uint64_t>(status.st_ino);
    return true;
}

}  // namespace ks::os
