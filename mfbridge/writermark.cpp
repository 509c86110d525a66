// The mark of a file while a writer of ours has it open, and what the next
// handle does when its writer is gone.
#include "mfbridge/writermark.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "lib/base/platform/entryguard.h"
#include "lib/base/platform/files/filelock.h"
#include "lib/base/platform/files/filestamp.h"
#include "mfbridge/fcd/fcdname.h"
#include "mfbridge/reads/wholefilecheck.h"
#include "mfbridge/writerturns.h"

namespace ks::mfbridge {
namespace {

constexpr const char* kMarkSuffix = ".writing";

void RemoveMarkOf(const std::string& name) {
    std::error_code ignored;
    std::filesystem::remove(name + kMarkSuffix, ignored);
}

}  // namespace

bool MarkWriting(const unsigned char* fcd) noexcept {
    return ks::GuardEntry(false, [&] {
        const std::string name = FcdFileName(fcd);
        std::FILE* mark = name.empty() ? nullptr : std::fopen((name + kMarkSuffix).c_str(), "ab");
        return mark != nullptr && std::fclose(mark) == 0;
    });
}

void UnmarkWriting(const unsigned char* fcd) noexcept {
    ks::GuardVoidEntry([&] {
        if (HasWriterTurn(fcd)) {
            RemoveMarkOf(FcdFileName(fcd));
        }
    });
}

unsigned char DamageLeftBehind(const unsigned char* fcd) noexcept {
    return ks::GuardEntry(static_cast<unsigned char>(0), [&] {
        const std::string name = FcdFileName(fcd);
        ks::os::FileStamp mark;
        if (name.empty() || !ks::os::StampFile(name + kMarkSuffix, mark)) {
            return static_cast<unsigned char>(0);
        }
        // The turn is held while the file is read, so that no writer of ours
        // starts meanwhile; where the lock file cannot be opened the writer
        // cannot be told alive, and the file is read all the same.
        ks::os::FileLock turn;
        const bool own_turn = HasWriterTurn(fcd);
        if (!own_turn) {
            std::string error;
            if (turn.TryTake(name + ".lock", error) == ks::os::FileLock::Outcome::kBusy) {
                return static_cast<unsigned char>(0);
            }
        }
        const std::optional<unsigned char> damage = WholeFileDamage(fcd);
        if (!damage) {
            return static_cast<unsigned char>(0);
        }
        if (*damage == 0 && (own_turn || turn.held())) {
            RemoveMarkOf(name);
        }
        return *damage;
    });
}

void RemoveWritingMark(const unsigned char* fcd) noexcept {
    ks::GuardVoidEntry([&] {
        const std::string name = FcdFileName(fcd);
        if (!name.empty()) {
            RemoveMarkOf(name);
        }
    });
}

}  // namespace ks::mfbridge
