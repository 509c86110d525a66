/*
 * Seeks through _fseeki64, whose 64-bit offset needs no narrowing cast.
 */
#include "lib/base/vmem_seek.h"

namespace ks::vmem {

bool SeekFile(std::FILE* file, std::int64_t offset) {
    return _fseeki64(file, offset, SEEK_SET) == 0;
}

}  // namespace ks::vmem
