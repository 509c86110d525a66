// A private directory for the local channel's sockets. A Unix socket's path
// holds at most 107 bytes and TMPDIR may be long (a checkout deep below its
// folders): on POSIX the directory is made right in /tmp; elsewhere, where
// the channel is a named pipe, it is a temporary directory like any other.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "lib/base/platform/files/tempfile.h"

#ifndef _WIN32
#include <stdlib.h>
#endif

namespace ks::test {

class ScopedChannelDirectory {
  public:
    ScopedChannelDirectory() {
#ifdef _WIN32
        path_ = ks::os::CreateTempDirectory("kslocal");
#else
        char name[] = "/tmp/kslc.XXXXXX";  // mkdtemp makes it 0700
        if (mkdtemp(name) != nullptr) {
            path_ = name;
        }
#endif
    }
    ~ScopedChannelDirectory() {
        std::error_code ignored;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ignored);
        }
    }
    ScopedChannelDirectory(const ScopedChannelDirectory&) = delete;
    ScopedChannelDirectory& operator=(const ScopedChannelDirectory&) = delete;

    // Empty when it could not be made.
    const std::string& path() const {
        return path_;
    }

  private:
    std::string path_;
};

}  // namespace ks::test
