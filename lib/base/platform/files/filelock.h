// A lock on a whole file that other processes respect, and other locks of
// this process as well (each lock is its own open of the file), for writers
// that must take turns on a file whose own handler has no locks.
#pragma once

#include <cstdint>
#include <string>

namespace ks::os {

class FileLock {
  public:
    enum class Outcome { kTaken, kBusy, kFailed };

    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    ~FileLock() { Release(); }

    // Takes the lock on `path` (made when missing, never truncated) without
    // waiting: kBusy while another holds it; kFailed with the system's
    // reason in `error` when the file cannot be opened or locked.
    Outcome TryTake(const std::string& path, std::string& error);
    // Gives the lock up; nothing when none is held.
    void Release();
    bool held() const { return handle_ != kNone; }

  private:
    // -1 is no descriptor on POSIX and INVALID_HANDLE_VALUE on Windows.
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t handle_ = kNone;
};

}  // namespace ks::os
