// Buffered file streams on Windows: _ftelli64 and _fseeki64, _fileno; text mode folds line ends.
#include "lib/base/platform/files/stdfile.h"

namespace ks::os {

std::int64_t TellFile(std::FILE* file) noexcept {
    return _ftelli64(file);
}

int SeekFile(std::FILE* file, std::int64_t offset, int where) noexcept {
    return _fseeki64(file, offset, where) == 0 ? 0 : -1;
}

int FileDescriptor(std::FILE* file) noexcept {
    return _fileno(file);
}

bool ReadsMustFoldLineEnds(std::string_view) noexcept {
    // The C library's text mode already does it.
    return false;
}

}  // namespace ks::os
