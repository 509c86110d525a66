// Raw file reads and writes at an offset on Windows: ReadFile and WriteFile with OVERLAPPED.
#include <windows.h>

#include "standins/isam/isam_io.h"

namespace ks::isam {

namespace {

// Positioned reads, writes and byte locks on a Win32 handle that is null while the file is closed.
// Open must succeed before the other calls mean anything, and Close may be repeated. Transfers and
// locks name their place by a 64-bit offset, split here into the two 32-bit halves of an
// OVERLAPPED: 0x123456789 becomes OffsetHigh 1 and Offset 0x23456789. Two files are held to be the
// same one by volume serial number and file index, not by path.
OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xffffffffu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

}  // namespace

// Milliseconds since the system started, scaled to nanoseconds: 5 ticks give 5,000,000. Only
// differences mean anything, and they move in steps of the system timer, not of a nanosecond.
std::int64_t CoarseNanoseconds() {
    return static_cast<std::int64_t>(::GetTickCount64()) * 1'000'000;
}

RawFile::~RawFile() {
    Close();
}

bool RawFile::Open(const std::string& path, bool create) {
    // Reopening must not leak the earlier handle. It also means that a failed Open leaves the
    // object closed, not on its old file.
    Close();
    // Sharing read, write and delete lets others open, rename or delete the file while it is open
    // here. CREATE_NEW fails when the path exists, so creating never takes over an existing file.
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             create ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileA reports failure as INVALID_HANDLE_VALUE, not null. Returning here keeps that
    // value out of handle_, where is_open would take it for an open file.
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    handle_ = h;
    return true;
}

void RawFile::Close() noexcept {
    if (handle_ != nullptr) {
        ::CloseHandle(handle_);
        handle_ = nullptr;
    }
}

bool RawFile::is_open() const noexcept {
    return handle_ != nullptr;
}

bool RawFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) const {
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        OVERLAPPED at = At(offset);
        // ReadFile counts in 32 bits, so a larger size goes in pieces: 0x50000000 bytes are read
        // as 0x40000000 and then 0x10000000.
        DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD got = 0;
        // Reading nothing means the end of the file. A read is all or nothing for the caller: on
        // false the buffer may already hold the first pieces.
        if (!::ReadFile(handle_, out, chunk, &got, &at) || got == 0) {
            return false;
        }
        out += got;
        offset += got;
        size -= got;
    }
    return true;
}

bool RawFile::WriteAt(std::uint64_t offset, const void* buffer, std::size_t size) {
    const auto* in = static_cast<const char*>(buffer);
    while (size > 0) {
        OVERLAPPED at = At(offset);
        DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
        DWORD put = 0;
        // A write of no bytes counts as failure, or the loop would never end. Pieces written
        // before a failure stay in the file.
        if (!::WriteFile(handle_, in, chunk, &put, &at) || put == 0) {
            return false;
        }
        in += put;
        offset += put;
        size -= put;
    }
    return true;
}

std::int64_t RawFile::Size() const {
    LARGE_INTEGER size{};
    // -1 marks failure, since 0 is the valid size of an empty file.
    return ::GetFileSizeEx(handle_, &size) ? size.QuadPart : -1;
}

namespace {

bool IdentityOf(HANDLE handle, std::uint64_t& device, std::uint64_t& file) {
    BY_HANDLE_FILE_INFORMATION facts{};
    if (!::GetFileInformationByHandle(handle, &facts)) {
        return false;
    }
    device = facts.dwVolumeSerialNumber;
    // The index comes in two halves; the high one must be widened before the shift, which would
    // otherwise be done in 32 bits.
    file = (static_cast<std::uint64_t>(facts.nFileIndexHigh) << 32) | facts.nFileIndexLow;
    return true;
}

}  // namespace

bool RawFile::Identity(std::uint64_t& device, std::uint64_t& file) const {
    return IdentityOf(handle_, device, file);
}

bool RawFile::IsAt(const std::string& path) const {
    // An access of 0 asks only for the file's attributes, which is enough for its identity and
    // needs no right to read or write it.
    HANDLE named =
        ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        return false;
    }
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t named_device = 0;
    std::uint64_t named_file = 0;
    // False when the path now names another file, for instance after this one was renamed and a
    // new one took its place.
    const bool same = IdentityOf(handle_, device, file) &&
                      IdentityOf(named, named_device, named_file) && device == named_device &&
                      file == named_file;
    ::CloseHandle(named);
    return same;
}

bool RawFile::Flush() {
    return ::FlushFileBuffers(handle_) != 0;
}

bool RawFile::Lock(std::uint64_t offset, bool exclusive, bool wait) {
    OVERLAPPED at = At(offset);
    // Without the exclusive flag the lock is shared; without waiting, a lock held elsewhere makes
    // the call return false at once.
    DWORD flags =
        (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0) | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    // The range is the single byte at the offset. It may lie beyond the end of the file, so a lock
    // needs no data under it.
    return ::LockFileEx(handle_, flags, 0, 1, 0, &at) != 0;
}

void RawFile::Unlock(std::uint64_t offset) noexcept {
    // The range must match the locked one exactly, so this takes the same offset that Lock was
    // given.
    OVERLAPPED at = At(offset);
    ::UnlockFileEx(handle_, 0, 1, 0, &at);
}

}  // namespace ks::isam
