// The OS wrappers' current directory and file status on Windows: _getcwd and _stat64.
#include <direct.h>
#include <sys/stat.h>

#include "lib/base/platform/threads/oswrap_platform.h"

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
    status = StatusOf(info, (info.st_mode & _S_IFMT) == _S_IFDIR,
                      (info.st_mode & _S_IFMT) == _S_IFREG, _S_IREAD, _S_IWRITE, _S_IEXEC);
    return true;
}

}  // namespace ks::os
