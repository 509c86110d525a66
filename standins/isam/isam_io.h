// Positional reads and writes and byte-range locks on one open file, one
// implementation per platform. The locks belong to this open file: two
// objects on the same file conflict whether they live in one process or two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ks::isam {

// Whether a file may be removed while other open files hold it: they go on
// reading and writing the file removed (POSIX), or the removal fails
// (Windows).
#ifdef _WIN32
constexpr bool kRemovesOpenFiles = false;
#else
constexpr bool kRemovesOpenFiles = true;
#endif

// A monotonic clock in ns, read cheaply: it may lag by a few ms.
std::int64_t CoarseNanoseconds();

class RawFile {
  public:
    RawFile() = default;
    ~RawFile();
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    // Opens `path` for reading and writing; `create` makes a new file and
    // fails when one exists. False when the file cannot be opened.
    bool Open(const std::string& path, bool create);
    void Close() noexcept;
    bool is_open() const noexcept;

    // Whole transfers or false.
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const;
    bool WriteAt(std::uint64_t offset, const void* buffer, std::size_t size);
    // The bytes the file holds, or -1.
    std::int64_t Size() const;
    // Which file this is: its device and its number there; false where
    // the system does not tell.
    bool Identity(std::uint64_t& device, std::uint64_t& file) const;
    // Whether `path` names this very file now, rather than another put in
    // its place (or none).
    bool IsAt(const std::string& path) const;
    // Writes through to the disk.
    bool Flush();

    // One byte at `offset` (which may lie past the end): shared or
    // exclusive; `wait` blocks until granted, else a held lock of another
    // open file gives false at once.
    bool Lock(std::uint64_t offset, bool exclusive, bool wait);
    void Unlock(std::uint64_t offset) noexcept;

  private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace ks::isam
