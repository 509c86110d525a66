// What differs between the C libraries of the platforms in buffered file
// streams: 64-bit positions, the descriptor behind a stream and the reading
// of text-mode files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace ks::os {

// The stream's position as a byte offset into the file, or -1 with errno set.
std::int64_t TellFile(std::FILE* file) noexcept;

// Moves the stream as fseek does (`where` SEEK_SET, SEEK_CUR or SEEK_END),
// with a 64-bit offset; 0 or -1 with errno set.
int SeekFile(std::FILE* file, std::int64_t offset, int where) noexcept;

// The descriptor of the C library's stream, or -1 with errno set.
int FileDescriptor(std::FILE* file) noexcept;

// True when reads from a stream opened with `mode` must drop a carriage
// return in front of a line feed themselves. Files written on Windows end
// their lines that way, and text mode (a mode without "b") reads them as
// plain line feeds there; elsewhere the C library hands over every byte.
bool ReadsMustFoldLineEnds(std::string_view mode) noexcept;

}  // namespace ks::os
