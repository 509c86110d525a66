// The change board on POSIX: a side file of one page, mapped shared, whose
// counts are read and written as atomic words.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "standins/isam/isam_board.h"

namespace ks::isam {

namespace {

constexpr std::string_view kBoardMark = "KSISAMB1";

std::atomic_ref<std::uint64_t> WordAt(unsigned char* page, std::size_t offset) {
    return std::atomic_ref<std::uint64_t>(*reinterpret_cast<std::uint64_t*>(page + offset));
}

// The entry of the list that holds change `change`.
std::atomic_ref<std::uint32_t> EntryAt(unsigned char* page, std::uint64_t change) {
    const std::size_t at = kBoardFreeOffset + 4 * static_cast<std::size_t>(change % kBoardListSize);
    return std::atomic_ref<std::uint32_t>(*reinterpret_cast<std::uint32_t*>(page + at));
}

// The side file lies beside the data file itself: a data file reached by a
// link has one board for every name that links to it.
std::string BoardOf(const std::string& data_path) {
    char* real = ::realpath(data_path.c_str(), nullptr);
    if (real == nullptr) {
        return BoardPath(data_path);
    }
    std::string path = BoardPath(real);
    std::free(real);
    return path;
}

// Opens the side file, made where missing with the data file's group and
// permissions: every process that may write the data file must be able to
// publish its changes on the board.
int OpenBoard(const std::string& path, const std::string& data_path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return errno == EEXIST ? ::open(path.c_str(), O_RDWR | O_CLOEXEC) : -1;
    }
    struct stat data {};
    if (::stat(data_path.c_str(), &data) == 0) {
        (void)::fchown(fd, static_cast<uid_t>(-1), data.st_gid);
        (void)::fchmod(fd, data.st_mode & 0666);
    }
    return fd;
}

}  // namespace

ChangeBoard::~ChangeBoard() {
    Detach();
}

bool ChangeBoard::Attach(const std::string& data_path, const RawFile& data) {
    Detach();
    data_ = &data;
    if (!data.Identity(device_, file_)) {
        return true;  // no identity to hold: the head tells
    }
    const std::string path = BoardOf(data_path);
    int fd = OpenBoard(path, data_path);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) {
            ::close(fd);
        }
        return true;
    }
    // Only ever grown: a board cut under its readers would fault them.
    if (st.st_size < static_cast<off_t>(kBoardSize) &&
        ::ftruncate(fd, static_cast<off_t>(kBoardSize)) != 0) {
        ::close(fd);
        return true;
    }
    void* mapped = ::mmap(nullptr, kBoardSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);  // the mapping holds the file: no descriptor per open file
    if (mapped == MAP_FAILED) {
        return true;
    }
    page_ = static_cast<unsigned char*>(mapped);
    return Marked() && Serves();
}

bool ChangeBoard::Marked() const {
    return std::memcmp(page_ + kBoardMarkOffset, kBoardMark.data(), kBoardMark.size()) == 0;
}

void ChangeBoard::Claim() {
    if (page_ == nullptr || (Marked() && Serves())) {
        return;
    }
    std::memcpy(page_ + kBoardMarkOffset, kBoardMark.data(), kBoardMark.size());
    WordAt(page_, kBoardFileOffset).store(file_, std::memory_order_release);
    WordAt(page_, kBoardDeviceOffset).store(device_, std::memory_order_release);
}

void ChangeBoard::Detach() noexcept {
    if (page_ != nullptr) {
        ::munmap(page_, kBoardSize);
        page_ = nullptr;
    }
    data_ = nullptr;
}

bool ChangeBoard::Serves() const {
    return page_ == nullptr ||
           (WordAt(page_, kBoardFileOffset).load(std::memory_order_acquire) == file_ &&
            WordAt(page_, kBoardDeviceOffset).load(std::memory_order_acquire) == device_);
}

bool ChangeBoard::Changes(std::uint64_t& changes) const {
    if (page_ == nullptr) {
        return data_ != nullptr && HeadCounter(*data_, changes);
    }
    changes = WordAt(page_, kBoardChangesOffset).load(std::memory_order_acquire);
    return true;
}

void ChangeBoard::Publish(std::uint32_t recnum) {
    if (page_ != nullptr && Serves()) {
        const std::uint64_t change =
            WordAt(page_, kBoardChangesOffset).load(std::memory_order_acquire) + 1;
        EntryAt(page_, change).store(recnum, std::memory_order_relaxed);
        WordAt(page_, kBoardChangesOffset).fetch_add(1, std::memory_order_acq_rel);
    }
}

bool ChangeBoard::Changed(std::uint64_t change, std::uint32_t& recnum) const {
    if (page_ == nullptr) {
        return false;
    }
    recnum = EntryAt(page_, change).load(std::memory_order_relaxed);
    return recnum != 0;
}

void RemoveBoard(const std::string& data_path) {
    ::unlink(BoardOf(data_path).c_str());
}

}  // namespace ks::isam
