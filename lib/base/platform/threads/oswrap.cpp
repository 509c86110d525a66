// The OS wrappers: thread start, sleep, byte order, current directory, file status, absolute paths.
#include "lib/base/platform/threads/oswrap.h"

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "lib/base/platform/entryguard.h"
#include "lib/base/platform/threads/oswrap_platform.h"
#include "lib/base/platform/threads/sleep.h"
#include "lib/base/platform/threads/thread.h"

std::uintptr_t ks_beginthread(void (*StartAddress)(void*), unsigned StackSize, void* ArgumentList) {
    return ks::GuardEntry(KS_BEGINTHREAD_FAILED, [&]() -> std::uintptr_t {
        // The 1 only says that the thread started: it is no handle, and nothing can wait for the
        // detached thread through it.
        return ks::os::StartDetachedThread(StartAddress, StackSize, ArgumentList)
                   ? 1
                   : KS_BEGINTHREAD_FAILED;
    });
}

int ks_sleep(int Timer) {
    ks::os::SleepSeconds(Timer);
    return 0;
}

int lendian() {
    return std::endian::native == std::endian::little ? 1 : 0;
}

// Shifts take the bytes from the value, not from its memory, so the result is the same on any host
// and `target` needs no alignment: 0x1234 is stored as 12 34.
void revword(void* target, std::uint16_t source) {
    auto* bytes = static_cast<unsigned char*>(target);
    bytes[0] = static_cast<unsigned char>(source >> 8);
    bytes[1] = static_cast<unsigned char>(source);
}

void revdword(void* target, std::uint32_t source) {
    auto* bytes = static_cast<unsigned char*>(target);
    revword(bytes, static_cast<std::uint16_t>(source >> 16));
    revword(bytes + 2, static_cast<std::uint16_t>(source));
}

char* ks_getcwd_s(char* Directory, int cDirectoryMax) {
    auto* current = static_cast<char*>(std::malloc(KS_MAX_CWD));
    // free accepts null, so this one branch serves both a failed allocation and a failed read.
    if (current == nullptr || !ks::os::ReadCurrentDirectory(current, KS_MAX_CWD)) {
        std::free(current);
        return nullptr;
    }
    // Ownership of the heap buffer passes to the caller here, and `cDirectoryMax` plays no part.
    if (Directory == nullptr) {
        return current;
    }
    const std::size_t length = std::strlen(current);
    char* result = nullptr;
    // The sign is tested before the cast, which would turn a negative limit into a huge one. The
    // strict comparison leaves room for the NUL: 9 characters need a limit of at least 10.
    if (cDirectoryMax > 0 && length < static_cast<std::size_t>(cDirectoryMax)) {
        std::memcpy(Directory, current, length + 1);
        result = Directory;
    }
    std::free(current);
    return result;
}

int ks_stat_s(const char* Path, PKSSTAT Info) {
    ks::os::FileStatus status{};
    if (Path == nullptr || Info == nullptr) {
        errno = EINVAL;
        return -1;
    }
    if (!ks::os::ReadFileStatus(Path, status)) {
        return -1;
    }
    // A regular file that its owner may read and write gives 0x8000 | 0x0100 | 0x0080 = 0x8180.
    // What is neither a directory nor a regular file gets no type bit.
    Info->mode = (status.directory ? KS_S_IFDIR : 0) | (status.regular ? KS_S_IFREG : 0) |
                 (status.owner_read ? KS_S_IREAD : 0) | (status.owner_write ? KS_S_IWRITE : 0) |
                 (status.owner_execute ? KS_S_IEXEC : 0);
    Info->size = status.size;
    Info->atime = status.atime;
    Info->mtime = status.mtime;
    Info->ctime = status.ctime;
    return 0;
}

int ks_isabspath_s(const char* Path) {
    if (Path == nullptr || Path[0] == '\0') {
        return 0;
    }
    if (Path[0] == '\\') {
        return 1;
    }
    const bool letter = (Path[0] >= 'A' && Path[0] <= 'Z') || (Path[0] >= 'a' && Path[0] <= 'z');
    // The tests run left to right and stop at the NUL, so "C" is never read past its end; "C:" and
    // "C:x" give 0.
    return letter && Path[1] == ':' && Path[2] == '\\' ? 1 : 0;
}
