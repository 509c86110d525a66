#include "mfbridge/writerturns.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "lib/base/entryguard.h"
#include "lib/base/filelock.h"
#include "lib/base/sleep.h"

namespace ks::mfbridge {
namespace {

// Offsets in the 64-bit File Control Description.
constexpr int kNameLengthOffset = 54;
constexpr int kNameAddressOffset = 168;
constexpr int kAttempts = 50;
constexpr unsigned kAttemptPause = 5;  // milliseconds

std::mutex turns_mutex;
std::map<const unsigned char*, ks::os::FileLock> turns;

// The file's name as the FCD holds it, without the quotes of a name with
// white space and without trailing blanks.
std::string FileName(const unsigned char* fcd) {
    const char* address = nullptr;
    std::memcpy(&address, fcd + kNameAddressOffset, sizeof address);
    const std::size_t length = fcd[kNameLengthOffset] << 8 | fcd[kNameLengthOffset + 1];
    std::string name = address == nullptr ? std::string() : std::string(address, length);
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
        name = name.substr(1, name.size() - 2);
    }
    return name;
}

}  // namespace

Turn TakeWriterTurn(const unsigned char* fcd) noexcept {
    return ks::GuardEntry(Turn::kFailed, [&] {
        const std::string name = FileName(fcd);
        if (name.empty()) {
            return Turn::kFailed;
        }
        ks::os::FileLock lock;
        std::string error;
        for (int attempt = 1;; ++attempt) {
            const auto outcome = lock.TryTake(name + ".lock", error);
            if (outcome == ks::os::FileLock::Outcome::kFailed) {
                return Turn::kFailed;
            }
            if (outcome == ks::os::FileLock::Outcome::kTaken) {
                break;
            }
            if (attempt == kAttempts) {
                return Turn::kBusy;
            }
            ks::os::SleepMilliseconds(kAttemptPause);
        }
        std::lock_guard guard(turns_mutex);
        turns[fcd] = std::move(lock);
        return Turn::kTaken;
    });
}

void EndWriterTurn(const unsigned char* fcd) noexcept {
    ks::GuardVoidEntry([&] {
        std::lock_guard guard(turns_mutex);
        turns.erase(fcd);
    });
}

void RemoveTurnFile(const unsigned char* fcd) noexcept {
    ks::GuardVoidEntry([&] {
        const std::string name = FileName(fcd);
        std::error_code ignored;
        if (!name.empty()) {
            std::filesystem::remove(name + ".lock", ignored);
        }
    });
}

bool HasWriterTurn(const unsigned char* fcd) noexcept {
    return ks::GuardEntry(false, [&] {
        std::lock_guard guard(turns_mutex);
        return turns.find(fcd) != turns.end();
    });
}

}  // namespace ks::mfbridge
