// Writers' turns of an indexed file: a lock on "<file>.lock" held from an open to its close.
#include "mfbridge/writerturns.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "lib/base/platform/entryguard.h"
#include "lib/base/platform/files/filelock.h"
#include "lib/base/platform/threads/sleep.h"
#include "mfbridge/fcd/fcdname.h"

namespace ks::mfbridge {
namespace {

// Turns are kept as one lock per handle in a map keyed by the FCD's address: TakeWriterTurn puts a
// lock in, EndWriterTurn erases it, and HasWriterTurn only looks the address up. The map is shared
// by the threads of the process and is touched under turns_mutex alone.
constexpr int kAttempts = 50;
constexpr unsigned kAttemptPause = 5;  // milliseconds

std::mutex turns_mutex;
std::map<const unsigned char*, ks::os::FileLock> turns;

}  // namespace

Turn TakeWriterTurn(const unsigned char* fcd) noexcept {
    return ks::GuardEntry(Turn::kFailed, [&] {
        const std::string name = FcdFileName(fcd);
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
            // Tested before the pause, so 50 attempts have 49 pauses between them: 49 x 5 = 245 ms
            // of asked-for waiting.
            if (attempt == kAttempts) {
                return Turn::kBusy;
            }
            ks::os::SleepMilliseconds(kAttemptPause);
        }
        // Locked only once the file's lock is won, so a handle waiting on a busy file holds up no
        // other handle.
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
        const std::string name = FcdFileName(fcd);
        std::error_code ignored;
        // Without this test an empty name would remove a file called ".lock" in the current
        // directory.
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
