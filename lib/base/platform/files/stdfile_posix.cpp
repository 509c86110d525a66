// Buffered file streams on POSIX: ftello and fseeko, fileno, text mode that folds no line ends.
#include "lib/base/platform/files/stdfile.h"

#include <sys/types.h>

// The C library's fseek takes a long; fseeko takes an off_t, which must hold
// every 64-bit offset.
static_assert(sizeof(off_t) == sizeof(std::int64_t), "file offsets must be 64-bit");

namespace ks::os {

std::int64_t TellFile(std::FILE* file) noexcept {
    return ftello(file);
}

int SeekFile(std::FILE* file, std::int64_t offset, int where) noexcept {
    return fseeko(file, static_cast<off_t>(offset), where) == 0 ? 0 : -1;
}

int FileDescriptor(std::FILE* file) noexcept {
    return fileno(file);
}

bool ReadsMustFoldLineEnds(std::string_view mode) noexcept {
    return mode.find('b') == std::string_view::npos;
}

}  // namespace ks::os
