#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/filehandler/connection/walindex.h"

namespace ks::fh {

namespace {

constexpr std::size_t kMappedSize = 2 * WalIndexView::kHeaderSize;

}  // namespace

WalIndexView::~WalIndexView() {
    if (base_ != nullptr) {
        ::munmap(const_cast<unsigned char*>(base_), kMappedSize);
    }
}

bool WalIndexView::Map(const std::string& database) {
    if (base_ != nullptr || database.empty()) {
        return base_ != nullptr;
    }
    const std::string path = database + "-shm";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // A shorter file is not initialised yet: reading past its end would
    // fault.
    struct stat status {};
    void* view = MAP_FAILED;
    if (::fstat(fd, &status) == 0 && status.st_size >= static_cast<off_t>(kMappedSize)) {
        view = ::mmap(nullptr, kMappedSize, PROT_READ, MAP_SHARED, fd, 0);
    }
    ::close(fd);
    if (view == MAP_FAILED) {
        return false;
    }
    base_ = static_cast<const unsigned char*>(view);
    return true;
}

}  // namespace ks::fh
