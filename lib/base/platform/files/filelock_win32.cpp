// LockFileEx on the first byte: a lock belongs to its handle, so two opens in
// one process exclude each other as two processes do.
#include <windows.h>

#include "lib/base/platform/files/filelock.h"
#include "lib/base/platform/syserror.h"

namespace ks::os {

FileLock::Outcome FileLock::TryTake(const std::string& path, std::string& error) {
    // An object holds one lock at most, so any earlier one goes first; after kBusy or kFailed the
    // object holds none.
    Release();
    // Sharing everything lets a second TryTake get past the open and meet the lock, giving kBusy;
    // without it the open itself would fail as kFailed.
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = SystemErrorText(static_cast<int>(::GetLastError()));
        return Outcome::kFailed;
    }
    OVERLAPPED at{};
    if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
        // Read before CloseHandle, which may replace the thread's last error.
        const DWORD code = ::GetLastError();
        ::CloseHandle(file);
        if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
            return Outcome::kBusy;
        }
        error = SystemErrorText(static_cast<int>(code));
        return Outcome::kFailed;
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return Outcome::kTaken;
}

void FileLock::Release() {
    if (held()) {
        HANDLE file = reinterpret_cast<HANDLE>(handle_);
        // The zeroed offset and the length of one must name the same range that TryTake locked.
        OVERLAPPED at{};
        ::UnlockFileEx(file, 0, 1, 0, &at);
        ::CloseHandle(file);
        handle_ = kNone;
    }
}

}  // namespace ks::os
