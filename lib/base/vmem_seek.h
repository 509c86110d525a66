// Positioning in the temporary file of the file kind of virtual memory.
#pragma once

#include <cstdint>
#include <cstdio>

namespace ks::vmem {

// Positions `file` at `offset` bytes from its start; false on failure. The
// offset is 64-bit on every build: the C library's fseek takes a long, which
// stops at 2 GB where long has 32 bits.
bool SeekFile(std::FILE* file, std::int64_t offset);

}  // namespace ks::vmem
