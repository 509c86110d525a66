// Virtual files: numbered byte areas in memory that live from open to close.
// The status item's first character is "0" on success and "9" on failure; a
// negative offset or a length beyond the caller's buffer fails.

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "mfbridge/returncode.h"

namespace {

// The buffer every read and write names: a data item of this many bytes.
constexpr std::int32_t kBufferSize = 63488;
constexpr int kFailed = 9;

// Open files by handle, shared by every entry without a lock, so calls must be serialised. An
// entry exists exactly from open to close.
std::map<std::int16_t, std::vector<unsigned char>> files;

// The module's status item; its second character stays as the last call left it.
char status_item[2] = {' ', ' '};
std::int16_t handle_item = 0;

int OpenFile() {
    // Takes the lowest free handle: with 1 and 3 open, the next is 2. try_emplace leaves an
    // existing file untouched. When all of 1 to 32767 are in use, the increment wraps to a
    // negative value and ends the loop.
    for (std::int16_t handle = 1; handle > 0; ++handle) {
        if (files.try_emplace(handle).second) {
            handle_item = handle;
            status_item[0] = '0';
            return 0;
        }
    }
    status_item[0] = '9';
    return kFailed;
}

// Null for a handle that is not open. The pointer stays good while other files open or close,
// since map nodes do not move, but not after this file is erased.
std::vector<unsigned char>* FindFile(std::int16_t handle) {
    const auto found = files.find(handle);
    return found == files.end() ? nullptr : &found->second;
}

// Zero length passes, and so does 63488, but 63489 fails. The offset has no upper limit here:
// reads check it against the file's size, and writes grow the file.
bool ValidRange(std::int32_t offset, std::int32_t length) {
    return offset >= 0 && length >= 0 && length <= kBufferSize;
}

int ReadFile(std::int16_t handle, std::int32_t offset, std::int32_t length, unsigned char* buffer) {
    const auto* file = FindFile(handle);
    // The range is checked before the casts, which would turn a negative number into a huge one.
    // In a file of 100 bytes, offset 90 with length 10 is read, but length 11 fails whole, with
    // nothing copied.
    if (file == nullptr || !ValidRange(offset, length) ||
        static_cast<std::size_t>(offset) + static_cast<std::size_t>(length) > file->size()) {
        status_item[0] = '9';
        return kFailed;
    }
    std::memcpy(buffer, file->data() + offset, static_cast<std::size_t>(length));
    return 0;
}

int WriteFile(std::int16_t handle, std::int32_t offset, std::int32_t length,
              const unsigned char* buffer) {
    auto* file = FindFile(handle);
    if (file == nullptr || !ValidRange(offset, length)) {
        status_item[0] = '9';
        return kFailed;
    }
    const auto end = static_cast<std::size_t>(offset) + static_cast<std::size_t>(length);
    // Grows the file but never shrinks it. Writing 5 bytes at offset 20 of a 10-byte file makes it
    // 25 bytes long, with bytes 10 to 19 zero.
    if (file->size() < end) {
        file->resize(end);
    }
    std::memcpy(file->data() + offset, buffer, static_cast<std::size_t>(length));
    return 0;
}

int CloseFile(std::int16_t handle) {
    // Erasing frees the bytes and the handle number together; closing the same handle again fails
    // unless an open has reused it.
    if (files.erase(handle) == 0) {
        status_item[0] = '9';
        return kFailed;
    }
    return 0;
}

void CopyStatus(char* status) {
    // Copies two bytes without a terminating null.
    std::memcpy(status, status_item, sizeof status_item);
}

}  // namespace

extern "C" KS_EXPORT int KSOPENVFILE(std::int16_t* handle, char* status) {
    return ks::GuardEntry(
        kFailed,
        [&] {
            ks::mfbridge::SetReturnCode(OpenFile());
            *handle = handle_item;
            CopyStatus(status);
            return ks::mfbridge::return_code;
        },
        ks::mfbridge::FailWith{kFailed});
}

extern "C" KS_EXPORT int KSCLOSEVFILE(const std::int16_t* handle, char* status) {
    return ks::GuardEntry(
        kFailed,
        [&] {
            // Success is set beforehand because CloseFile, like ReadFile and WriteFile, touches
            // the status only on failure.
            status_item[0] = '0';
            ks::mfbridge::SetReturnCode(CloseFile(*handle));
            CopyStatus(status);
            return ks::mfbridge::return_code;
        },
        ks::mfbridge::FailWith{kFailed});
}

extern "C" KS_EXPORT int KSREADVFILE(const std::int16_t* handle, char* status,
                                     const std::int32_t* offset, const std::int32_t* length,
                                     unsigned char* buffer) {
    return ks::GuardEntry(
        kFailed,
        [&] {
            status_item[0] = '0';
            ks::mfbridge::SetReturnCode(ReadFile(*handle, *offset, *length, buffer));
            CopyStatus(status);
            return ks::mfbridge::return_code;
        },
        ks::mfbridge::FailWith{kFailed});
}

extern "C" KS_EXPORT int KSWRITEVFILE(const std::int16_t* handle, char* status,
                                      const std::int32_t* offset, const std::int32_t* length,
                                      const unsigned char* buffer) {
    return ks::GuardEntry(
        kFailed,
        [&] {
            status_item[0] = '0';
            ks::mfbridge::SetReturnCode(WriteFile(*handle, *offset, *length, buffer));
            CopyStatus(status);
            return ks::mfbridge::return_code;
        },
        ks::mfbridge::FailWith{kFailed});
}
