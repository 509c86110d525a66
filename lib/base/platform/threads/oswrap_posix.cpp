// The OS wrappers' current directory and file status on POSIX: getcwd and stat.
#include <sys/stat.h>
#include <unistd.h>

#include "lib/base/platform/threads/oswrap_platform.h"

namespace ks::os {

bool ReadCurrentDirectory(char* buffer, int capacity) {
    return ::getcwd(buffer, static_cast<std::size_t>(capacity)) != nullptr;
}

bool ReadFileStatus(const char* path, FileStatus& status) {
    struct stat info {};
    if (::stat(path, &info) != 0) {
        return false;
    }
    status =
        StatusOf(info, S_ISDIR(info.st_mode), S_ISREG(info.st_mode), S_IRUSR, S_IWUSR, S_IXUSR);
    return true;
}

}  // namespace ks::os
