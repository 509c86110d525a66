// KSPATCHFILE: writes one byte at offset 39 of a file named by the caller.
// The byte-stream routines refuse a negative offset and never create a file.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "mfbridge/returncode.h"

namespace {

constexpr std::size_t kNameLength = 100;
constexpr std::int64_t kPatchOffset = 39;
// Results of the byte-stream routines: the file cannot be opened, cannot be
// written or closed.
constexpr int kOpenFailed = 35;
constexpr int kWriteFailed = 30;

// The name field without its trailing blanks (and up to a terminating zero).
std::string FileName(const char* field) {
    std::string name(field, kNameLength);
    name.resize(std::min(name.find('\0'), name.size()));
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

int WriteBytes(std::FILE* file, std::int64_t offset, std::span<const unsigned char> bytes) {
    if (offset < 0 || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 ||
        std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        return kWriteFailed;
    }
    return 0;
}

void SetStatus(char* status, int result) {
    status[0] = static_cast<char>('0' + result / 10 % 10);
    status[1] = static_cast<char>('0' + result % 10);
}

}  // namespace

extern "C" KS_EXPORT int KSPATCHFILE(const char* name, char* status, const unsigned char* byte) {
    return ks::GuardEntry(
        kOpenFailed,
        [&] {
            SetStatus(status, 0);
            std::FILE* file = std::fopen(FileName(name).c_str(), "r+b");
            if (file == nullptr) {
                SetStatus(status, ks::mfbridge::SetReturnCode(kOpenFailed));
                return ks::mfbridge::return_code;
            }
            if (const int result = WriteBytes(file, kPatchOffset, {byte, 1}); result != 0) {
                SetStatus(status, ks::mfbridge::SetReturnCode(result));
            }
            ks::mfbridge::SetReturnCode(std::fclose(file) == 0 ? 0 : kWriteFailed);
            return ks::mfbridge::return_code;
        },
        ks::mfbridge::FailWith{kOpenFailed});
}
