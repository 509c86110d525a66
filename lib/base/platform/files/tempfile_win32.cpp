// Temporary files on Windows: GetTempPath, unique names by process id, a file deleted on close.
#include "lib/base/platform/files/tempfile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

namespace ks::os {
namespace {

// Tries names "<temp>\<prefix><pid>-<n>" until `create` makes one that did
// not exist. Creation is atomic, so two processes never get the same name;
// files left by an earlier process with the same id are stepped over.
template <typename Create>
std::string CreateUnique(std::string_view prefix, Create create) {
    static std::atomic<unsigned> counter{0};
    std::string dir = TempDirectory();
    if (dir.empty()) {
        return std::string();
    }
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char unique[32];
        std::snprintf(unique, sizeof unique, "%lx-%x",
                      static_cast<unsigned long>(GetCurrentProcessId()), counter.fetch_add(1));
        std::string path = dir + '\\' + std::string(prefix) + unique;
        if (create(path)) {
            return path;
        }
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return std::string();
        }
    }
    return std::string();
}

}  // namespace

std::string TempDirectory() {
    char buffer[MAX_PATH + 1];
    DWORD length = GetTempPathA(sizeof buffer, buffer);
    if (length == 0 || length >= sizeof buffer) {
        return std::string();
    }
    std::string path(buffer, length);
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) {
        path.pop_back();
    }
    return path;
}

std::FILE* OpenAnonymousTempFile() {
    // Not the C run time's tmpfile(): that one writes to the root of the
    // current drive, where users often may not. The system deletes the file
    // when the last handle goes; no one else may open it meanwhile, and child
    // processes do not inherit it.
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::string path = CreateUnique("ks", [&handle](const std::string& name) {
        handle =
            CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        return handle != INVALID_HANDLE_VALUE;
    });
    if (path.empty()) {
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "w+b");
    if (file == nullptr) {
        _close(fd);
    }
    return file;
}

std::string CreateTempFile(std::string_view prefix) {
    return CreateUnique(prefix, [](const std::string& name) {
        HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return false;
        }
        CloseHandle(handle);
        return true;
    });
}

std::string CreateTempDirectory(std::string_view prefix) {
    return CreateUnique(prefix, [](const std::string& name) {
        return CreateDirectoryA(name.c_str(), nullptr) != 0;
    });
}

}  // namespace ks::os
