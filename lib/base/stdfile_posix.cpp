/*
 * Tells and sets a C stream's position through ftello and fseeko, with -1 for failure, and picks
 * out open modes without 'b' as those whose line ends must be folded.
 */
#include "lib/base/stdfile.h"

#include <sys/types.h>

namespace ks::os {

std::int64_t TellFile(std::FILE* file) noexcept {
    return ftello(file);
}

int SeekFile(std::FILE* file, std::int64_t offset, int where) noexcept {
    return fseeko(file, static_cast<off_t>(offset), where) == 0 ? 0 : -1;
}

bool ReadsMustFoldLineEnds(std::string_view mode) noexcept {
    return mode.find('b') == std::string_view::npos;
}

}  // namespace ks::os
