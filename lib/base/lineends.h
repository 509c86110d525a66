// Reading a stream so that a carriage return in front of a line feed is
// dropped, as text mode does on Windows: "\r\n" reads as "\n", a lone "\r"
// stays. Positions remain byte offsets of the file, since nothing is
// buffered beyond the C library's own one-character push-back.
#pragma once

#include <cstddef>
#include <cstdio>

namespace ks::stdio {

int FoldedGetc(std::FILE* file);
char* FoldedGets(char* buffer, int size, std::FILE* file);
std::size_t FoldedRead(void* buffer, std::size_t element_size, std::size_t elements,
                       std::FILE* file);

}  // namespace ks::stdio
