// The SQLite write-ahead log index opened read-only and its header read with pread (POSIX).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/filehandler/connection/walindex.h"

namespace ks::fh {

WalIndexView::~WalIndexView() {
    if (file_ >= 0) {
        ::close(file_);
    }
}

bool WalIndexView::Open(const std::string& database) {
    if (file_ >= 0 || database.empty()) {
        return file_ >= 0;
    }
    const std::string path = database + "-shm";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // A shorter file is not initialised yet.
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size < static_cast<off_t>(2 * kHeaderSize)) {
        ::close(fd);
        return false;
    }
    file_ = fd;
    return true;
}

std::optional<WalIndexView::Header> WalIndexView::Read() const {
    if (file_ < 0) {
        return std::nullopt;
    }
    unsigned char copies[2 * kHeaderSize];
    if (::pread(file_, copies, sizeof copies, 0) != static_cast<ssize_t>(sizeof copies)) {
        return std::nullopt;
    }
    return Agreed(copies);
}

}  // namespace ks::fh
