// What the operating-system wrappers need from each platform.
#pragma once

#include <sys/stat.h>  // st_atime and its kin are macros there on glibc

#include <cstdint>

namespace ks::os {

struct FileStatus {
    bool directory;
    bool regular;
    bool owner_read;
    bool owner_write;
    bool owner_execute;
    std::int64_t size;
    std::int64_t atime;
    std::int64_t mtime;
    std::int64_t ctime;
};

// The current directory into `buffer` of `capacity` characters (its NUL
// included); false when it cannot be read or does not fit.
bool ReadCurrentDirectory(char* buffer, int capacity);

// The status of the file or directory `path`; false with errno set.
bool ReadFileStatus(const char* path, FileStatus& status);

// The status from the C library's stat record of either platform, given
// what its own macros say of the kind and the owner's permission bits.
template <typename Stat>
FileStatus StatusOf(const Stat& info, bool directory, bool regular, unsigned read_bit,
                    unsigned write_bit, unsigned execute_bit) {
    const auto mode = static_cast<unsigned>(info.st_mode);
    return {directory,
            regular,
            (mode & read_bit) != 0,
            (mode & write_bit) != 0,
            (mode & execute_bit) != 0,
            static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_atime),
            static_cast<std::int64_t>(info.st_mtime),
            static_cast<std::int64_t>(info.st_ctime)};
}

}  // namespace ks::os
