/*
 * Seeks through fseeko; the size check stops a build where the cast could truncate offsets.
 */
#include "lib/base/vmem_seek.h"

#include <sys/types.h>

static_assert(sizeof(off_t) == sizeof(std::int64_t), "file offsets must be 64-bit");

namespace ks::vmem {

bool SeekFile(std::FILE* file, std::int64_t offset) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

}  // namespace ks::vmem
