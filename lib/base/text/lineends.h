// Reading a stream so that a carriage return in front of a line feed is
// dropped, as text mode does on Windows: "\r\n" reads as "\n", a lone "\r"
// stays. Positions remain byte offsets of the file, since nothing is
// buffered beyond the C library's own one-character push-back.
//
// Files of this machine that are always read as text (profiles, code
// tables) are opened with OpenFoldedText and read with these functions, so
// they read alike on every platform.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

namespace ks::os {

int FoldedGetc(std::FILE* file);
char* FoldedGets(char* buffer, int size, std::FILE* file);
std::size_t FoldedRead(void* buffer, std::size_t element_size, std::size_t elements,
                       std::FILE* file);

// Opens `path` on this machine for reading with the functions above (in
// binary mode: they fold the line ends themselves); null with errno set when
// it cannot be opened. The caller closes it with std::fclose.
std::FILE* OpenFoldedText(const char* path);

// The whole of a file of this machine, its line ends folded; nullopt with
// errno set when it cannot be opened or read.
std::optional<std::string> ReadFoldedText(const char* path);

}  // namespace ks::os
