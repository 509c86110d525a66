// Temporary files on POSIX: TMPDIR or /tmp, mkostemp and mkdtemp, the unlinked anonymous file.
#include "lib/base/platform/files/tempfile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "lib/base/platform/process/environment.h"

namespace ks::os {
namespace {

// mkstemp and mkdtemp fill in the six X's.
std::string Template(std::string_view prefix) {
    std::string pattern = TempDirectory();
    pattern += '/';
    pattern += prefix;
    pattern += "XXXXXX";
    return pattern;
}

}  // namespace

std::string TempDirectory() {
    std::optional<std::string> dir = GetEnv("TMPDIR");
    std::string path = dir && !dir->empty() ? *dir : "/tmp";
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::FILE* OpenAnonymousTempFile() {
    std::string pattern = Template("ks");
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    // Without a name from the start: nothing is left behind if the process
    // dies, and no one else can open it.
    unlink(pattern.c_str());
    std::FILE* file = fdopen(fd, "w+b");
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

std::string CreateTempFile(std::string_view prefix) {
    std::string pattern = Template(prefix);
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return std::string();
    }
    close(fd);
    return pattern;
}

std::string CreateTempDirectory(std::string_view prefix) {
    std::string pattern = Template(prefix);
    if (mkdtemp(pattern.data()) == nullptr) {
        return std::string();
    }
    return pattern;
}

}  // namespace ks::os
