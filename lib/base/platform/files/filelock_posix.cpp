// flock: a lock belongs to its open file description, so two opens in one
// process exclude each other as two processes do, and a descriptor closed
// elsewhere in the process (GnuCOBOL's, Berkeley DB's) leaves it alone.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "lib/base/platform/files/filelock.h"
#include "lib/base/platform/syserror.h"

namespace ks::os {

FileLock::Outcome FileLock::TryTake(const std::string& path, std::string& error) {
    Release();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = SystemErrorText(errno);
        return Outcome::kFailed;
    }
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) {
            return Outcome::kBusy;
        }
        error = SystemErrorText(code);
        return Outcome::kFailed;
    }
    handle_ = fd;
    return Outcome::kTaken;
}

void FileLock::Release() {
    if (held()) {
        ::close(static_cast<int>(handle_));  // closing the description unlocks
        handle_ = kNone;
    }
}

}  // namespace ks::os
