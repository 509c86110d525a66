#include <direct.h>
#include <sys/stat.h>

#include "lib/base/oswrap_platform.h"

namespace ks::os {

bool ReadCurrentDirectory(char* buffer, int capacity) {
    return ::_getcwd(buffer, capacity) != nullptr;
}

// Paths are in the ANSI code page, as every text of the library.
bool ReadFileStatus(const char* path, FileStatus& status) {
    struct _stat64 info {};
    if (::_stat64(path, &info) != 0) {
        return false;
    }
    status = {(info.st_mode & _S_IFMT) == _S_IFDIR,
              (info.st_mode & _S_IFMT) == _S_IFREG,
              (info.st_mode & _S_IREAD) != 0,
              (info.st_mode & _S_IWRITE) != 0,
              (info.st_mode & _S_IEXEC) != 0,
              info.st_size,
              info.st_atime,
              info.st_mtime,
              info.st_ctime};
    return true;
}

}  // namespace ks::os
