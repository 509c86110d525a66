// The temporary directory removed with its contents when its object goes.
#include "lib/base/platform/files/tempfile.h"

#include <filesystem>
#include <system_error>

#include "lib/base/platform/files/windir.h"

namespace ks::os {

ScopedTempDirectory::ScopedTempDirectory(std::string_view prefix)
    : path_(CreateTempDirectory(prefix)) {}

ScopedTempDirectory::~ScopedTempDirectory() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(path_), ignored);
    }
}

std::string ScopedTempDirectory::File(std::string_view name) const {
    std::string file = path_;
    file += PathSeparator();
    file += name;
    return file;
}

}  // namespace ks::os
