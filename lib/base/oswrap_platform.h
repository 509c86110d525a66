// What the operating-system wrappers need from each platform.
#pragma once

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

}  // namespace ks::os
