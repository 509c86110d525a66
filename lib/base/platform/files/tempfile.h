// Temporary files and directories.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace ks::os {

// The system's directory for temporary files, without a trailing separator:
// TMPDIR, else /tmp, on POSIX; GetTempPathA on Windows (TMP, TEMP, ...).
std::string TempDirectory();

// A new empty file in the temporary directory, opened for update in binary
// mode, that vanishes when it is closed (or the process ends). It has no name
// that anyone else could open; it is not inherited by child processes.
// Null on failure.
std::FILE* OpenAnonymousTempFile();

// Creates a new empty file (mode 0600 on POSIX) or a new empty directory
// (0700) in the temporary directory, under a unique name that starts with
// `prefix`, and returns its path; empty on failure. The caller removes it.
std::string CreateTempFile(std::string_view prefix);
std::string CreateTempDirectory(std::string_view prefix);

// A new temporary directory that is removed with everything in it when the
// object goes. path() is empty when it could not be created.
class ScopedTempDirectory {
  public:
    explicit ScopedTempDirectory(std::string_view prefix = "ks");
    ~ScopedTempDirectory();
    ScopedTempDirectory(const ScopedTempDirectory&) = delete;
    ScopedTempDirectory& operator=(const ScopedTempDirectory&) = delete;

    const std::string& path() const noexcept { return path_; }
    // path() + separator + name.
    std::string File(std::string_view name) const;

  private:
    std::string path_;
};

}  // namespace ks::os
