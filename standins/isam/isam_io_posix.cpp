// Raw file reads and writes at an offset on POSIX: pread, pwrite and
// fdatasync.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "standins/isam/isam_io.h"

namespace ks::isam {

// Gives a cheap clock, and positional transfers, identity checks and one-byte locks on a single
// file descriptor. Open sets the descriptor, the other calls work on it, and Close puts it back to
// -1. Reads and writes loop until the whole range is done. Locks belong to the open file
// description, so two RawFile objects conflict even within one process, and closing gives the
// locks up.
std::int64_t CoarseNanoseconds() {
#ifdef CLOCK_MONOTONIC_COARSE
    constexpr clockid_t kClock = CLOCK_MONOTONIC_COARSE;  // no tick counter read
#else
    constexpr clockid_t kClock = CLOCK_MONOTONIC;
#endif
    timespec now{};
    ::clock_gettime(kClock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

RawFile::~RawFile() {
    Close();
}

bool RawFile::Open(const std::string& path, bool create) {
    Close();
    // O_EXCL makes the test for an existing file and the creation one step. O_CLOEXEC keeps a
    // program started by exec from inheriting the descriptor, and with it the locks.
    int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0);
    fd_ = ::open(path.c_str(), flags, 0666);
    return fd_ >= 0;
}

void RawFile::Close() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);  // drops every lock of this open file
        // Without this, a second Close, such as the destructor's, could close an unrelated file
        // that was given the same number.
        fd_ = -1;
    }
}

bool RawFile::is_open() const noexcept {
    return fd_ >= 0;
}

bool RawFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        ssize_t got = ::pread(fd_, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // 0 means the end of the file: a range that runs past it fails, though the start of
        // `buffer` may be filled already.
        if (got <= 0) {
            return false;
        }
        out += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool RawFile::WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) {
    const auto* in = static_cast<const char*>(buffer);
    while (size > 0) {
        ssize_t put = ::pwrite(fd_, in, size, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        // On failure, part of the range may have been written.
        if (put <= 0) {
            return false;
        }
        in += put;
        offset += static_cast<std::uint64_t>(put);
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

std::int64_t RawFile::Size() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool RawFile::Identity(std::uint64_t& device, std::uint64_t& file) const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        return false;
    }
    device = static_cast<std::uint64_t>(st.st_dev);
    file = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool RawFile::IsAt(const std::string& path) const {
    struct stat named {};
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    // Both numbers must match, as an inode number is unique only within its device.
    return ::stat(path.c_str(), &named) == 0 && Identity(device, file) &&
           static_cast<std::uint64_t>(named.st_dev) == device &&
           static_cast<std::uint64_t>(named.st_ino) == file;
}

bool RawFile::Flush() {
    return ::fdatasync(fd_) == 0;
}

// Open-file-description locks: owned by this open file, not the process.
bool RawFile::Lock(std::uint64_t offset, bool exclusive, bool wait) {
    // Zeroed because open-file-description locks require `l_pid` to be 0.
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    // A length of 0 would lock everything from `offset` to the end of the file.
    lock.l_len = 1;
    for (;;) {
        if (::fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) {
            return true;
        }
        // Only an interrupted call is repeated; a lock held elsewhere and other errors both give
        // false.
        if (errno != EINTR) {
            return false;
        }
    }
}

void RawFile::Unlock(std::uint64_t offset) noexcept {
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(offset);
    lock.l_len = 1;
    ::fcntl(fd_, F_OFD_SETLK, &lock);
}

}  // namespace ks::isam
