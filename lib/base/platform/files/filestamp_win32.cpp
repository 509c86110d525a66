// A file's stamp on Windows: size and times in whole seconds, no device or file number.
#include "lib/base/platform/files/filestamp.h"
#include "lib/base/platform/threads/oswrap.h"

namespace ks::os {

// The system's status gives whole seconds here.
bool StampFile(const std::string& path, FileStamp& stamp) {
    KSSTAT status{};
    if (ks_stat_s(path.c_str(), &status) != 0 || (status.mode & KS_S_IFMT) != KS_S_IFREG) {
        return false;
    }
    constexpr std::int64_t kSecond = 1'000'000'000;
    stamp.size = status.size;
    stamp.mtime = status.mtime * kSecond;
    stamp.ctime = status.ctime * kSecond;
    return true;
}

}  // namespace ks::os
